/*
 * Turns each frame's touches or mouse state into pointer events. process first tells the selected
 * object it is still selected, then refreshes each pointer's data, casts it to find the object
 * under it, and runs the press, release, hover and drag steps on that object. The data persists
 * between frames, which is how a release finds its press. A handler may end all this midway
 * through cancelAll, which raises stopped_ for the running steps to check, while ending_ names the
 * up or end drag being sent so that it is not sent twice.
 */
#include "platform/ui/PointerInput.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Input.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/ExecuteEvents.h"

namespace ui {
namespace {

// Two presses on the same handler closer than this count as a double click.
constexpr double kDoubleClickSeconds = 0.3;

bool finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Tries each ancestor of a, nearest first, against the whole chain of b, so the first match is the
// nearest common one. An object counts as its own ancestor, and objects in separate trees give
// nullptr.
engine::GameObject* findCommonRoot(engine::GameObject* a, engine::GameObject* b) {
  if (!a || !b) return nullptr;
  for (engine::Transform* t = a->transform(); t; t = t->parent())
    for (engine::Transform* u = b->transform(); u; u = u->parent())
      if (t == u) return t->gameObject();
  return nullptr;
}

}  // namespace

PointerEventData* PointerInput::pointer(int pointerId) {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : it->second.get();
}

const PointerEventData* PointerInput::pointer(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : it->second.get();
}

// Finds the pointer's record or makes one. `created` tells the caller that there is no earlier
// position to take a delta from.
std::shared_ptr<PointerEventData> PointerInput::data(int pointerId, bool& created) {
  auto& slot = pointers_[pointerId];
  created = !slot;
  if (created) {
    slot = std::make_shared<PointerEventData>(&system_);
    slot->pointerId = pointerId;
  }
  slot->Reset();
  return slot;
}

void PointerInput::castInto(PointerEventData& pointer) {
  std::vector<RaycastResult> hits;
  system_.RaycastAll(pointer, hits);
  // The first hit wins, so the order RaycastAll gives decides who gets the events. An empty list
  // overwrites the last hit, so a pointer over nothing does not keep its old object.
  pointer.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
}

void PointerInput::deselectIfChanged(engine::GameObject* current, BaseEventData& eventData) {
  // Compares the object that would handle selection, not the one hit: a press on a part of the
  // selected control keeps the selection, and a press where nothing handles it clears it.
  engine::GameObject* selectable = ExecuteEvents::GetEventHandler(current, EventType::Select);
  if (selectable != system_.currentSelectedGameObject()) system_.SetSelectedGameObject(nullptr, &eventData);
}

void PointerInput::exitAndEnter(PointerEventData& pointer, engine::GameObject* target) {
  // Leaving everything (or entering from nowhere): every hovered object gets its exit.
  if (!target || !pointer.pointerEnter) {
    // Moved out before any exit is sent: a cancel from inside a handler comes back here for the
    // same pointer and must find the list empty.
    auto hovered = std::move(pointer.hovered);
    pointer.hovered.clear();
    for (auto& h : hovered)
      if (auto* go = h.get()) ExecuteEvents::Execute(go, pointer, EventType::PointerExit);
    if (!target) {
      pointer.pointerEnter.reset();
      return;
    }
  }
  if (pointer.pointerEnter.get() == target) return;
  // Moving between two siblings exits one and enters the other, while their shared parents, from
  // the common root up, hear nothing. Without a common root both walks run to the top of their
  // trees.
  engine::GameObject* commonRoot = findCommonRoot(pointer.pointerEnter.get(), target);
  if (engine::GameObject* old = pointer.pointerEnter.get()) {
    for (engine::Transform* t = old->transform(); t && t->gameObject() != commonRoot; t = t->parent()) {
      engine::GameObject* go = t->gameObject();
      ExecuteEvents::Execute(go, pointer, EventType::PointerExit);
      std::erase_if(pointer.hovered, [go](const engine::Ref<engine::GameObject>& h) { return h.get() == go; });
    }
  }
  pointer.pointerEnter = engine::refOf(target);
  for (engine::Transform* t = target->transform(); t && t->gameObject() != commonRoot; t = t->parent()) {
    engine::GameObject* go = t->gameObject();
    ExecuteEvents::Execute(go, pointer, EventType::PointerEnter);
    pointer.hovered.push_back(engine::refOf(go));
  }
}

// Selection and hover settle first, then the down is sent, and last the click and drag handlers
// are recorded for release and drag to use. The steps before the recording can run handlers, so
// each is followed by a check of stopped_.
void PointerInput::press(PointerEventData& pointer) {
  engine::GameObject* over = pointer.pointerCurrentRaycast.gameObject.get();
  pointer.eligibleForClick = true;
  pointer.delta = glm::vec2(0.0f);
  pointer.dragging = false;
  pointer.useDragThreshold = true;
  pointer.pressPosition = pointer.position;
  pointer.pointerPressRaycast = pointer.pointerCurrentRaycast;
  deselectIfChanged(over, pointer);
  if (stopped_) return;
  if (pointer.pointerEnter.get() != over) exitAndEnter(pointer, over);
  if (stopped_) return;

  engine::GameObject* pressed = ExecuteEvents::ExecuteHierarchy(over, pointer, EventType::PointerDown);
  if (stopped_) {
    // The cancel came before this press was noted: end it as the cancel ends the others.
    if (auto* p = engine::refOf(pressed).get()) ExecuteEvents::Execute(p, pointer, EventType::PointerUp);
    return;
  }
  // Nothing took the down, so the press belongs to whatever would take the click; release can then
  // match an object that handles clicks alone.
  if (!pressed) pressed = ExecuteEvents::GetEventHandler(over, EventType::PointerClick);

  // Unscaled, so double clicks still work while game time is slowed or paused.
  double now = engine::Time::unscaledTime();
  // Counted at the press and measured from the previous one: presses on one object at 10.0 and
  // 10.2 s give a count of 2, and another at 10.6 s starts again at 1.
  if (pressed && pressed == pointer.lastPress.get() && now - pointer.clickTime < kDoubleClickSeconds) {
    ++pointer.clickCount;
  } else {
    pointer.clickCount = 1;
  }
  pointer.clickTime = now;
  pointer.pointerPress = engine::refOf(pressed);
  pointer.lastPress = engine::refOf(pressed);
  pointer.rawPointerPress = engine::refOf(over);

  pointer.pointerDrag = engine::refOf(ExecuteEvents::GetEventHandler(over, EventType::Drag));
  if (auto* dragged = pointer.pointerDrag.get())
    ExecuteEvents::Execute(dragged, pointer, EventType::InitializePotentialDrag);
}

void PointerInput::release(PointerEventData& pointer, bool isTouch) {
  engine::GameObject* over = pointer.pointerCurrentRaycast.gameObject.get();
  // From its up on, through the click or drop that follow it, the press has ended.
  ending_ = {&pointer, EventType::PointerUp};
  if (auto* pressed = pointer.pointerPress.get()) ExecuteEvents::Execute(pressed, pointer, EventType::PointerUp);
  if (!stopped_) {
    engine::GameObject* clickHandler = ExecuteEvents::GetEventHandler(over, EventType::PointerClick);
    engine::GameObject* pressed = pointer.pointerPress.get();
    // A click needs the pointer to be still over the handler that took the press; sliding off a
    // button before letting go sends the up alone. A drop is considered only when there is no
    // click.
    if (pressed && pressed == clickHandler && pointer.eligibleForClick) {
      ExecuteEvents::Execute(pressed, pointer, EventType::PointerClick);
    } else if (pointer.pointerDrag && pointer.dragging) {
      ExecuteEvents::ExecuteHierarchy(over, pointer, EventType::Drop);
    }
  }
  // Cleared before returning, since a stale entry could make a later cancel leave out an up that
  // is still owed.
  ending_ = {};
  // The cancel has already ended the press and drag and reset their fields.
  if (stopped_) return;
  pointer.eligibleForClick = false;
  pointer.pointerPress.reset();
  pointer.rawPointerPress.reset();

  if (auto* dragged = pointer.pointerDrag.get(); dragged && pointer.dragging)
    sendEnding(dragged, pointer, EventType::EndDrag);
  // Cleared after the end drag is sent, so its handler is entered with dragging still true.
  pointer.dragging = false;
  pointer.pointerDrag.reset();
  if (stopped_) return;

  // A lifted finger is over nothing, so its hover ends. The mouse stays: if it is over a different
  // object, everything hovered is exited and then entered afresh, shared parents included.
  if (isTouch) {
    exitAndEnter(pointer, nullptr);
  } else if (over != pointer.pointerEnter.get()) {
    exitAndEnter(pointer, nullptr);
    exitAndEnter(pointer, over);
  }
}

void PointerInput::sendEnding(engine::GameObject* target, PointerEventData& pointer, EventType type) {
  ending_ = {&pointer, type};
  ExecuteEvents::Execute(target, pointer, type);
  ending_ = {};
}

void PointerInput::drag(PointerEventData& pointer) {
  engine::GameObject* dragged = pointer.pointerDrag.get();
  if (!pointer.IsPointerMoving() || !dragged) return;
  if (!pointer.dragging) {
    float threshold = static_cast<float>(system_.pixelDragThreshold());
    glm::vec2 moved = pointer.position - pointer.pressPosition;
    // Compares squared lengths: with a threshold of 10, a move of (6, 8) gives 36 + 64 = 100 and
    // begins the drag. The distance is from the press position, so slow movement adds up over
    // frames.
    if (!pointer.useDragThreshold || moved.x * moved.x + moved.y * moved.y >= threshold * threshold) {
      // Kept apart because a cancel inside the handler resets pointerDrag, and the handler may
      // destroy the object.
      engine::Ref<engine::GameObject> target = pointer.pointerDrag;
      ExecuteEvents::Execute(dragged, pointer, EventType::BeginDrag);
      if (stopped_) {
        // As in press: the cancel did not know this drag had begun.
        if (auto* d = target.get()) ExecuteEvents::Execute(d, pointer, EventType::EndDrag);
        return;
      }
      pointer.dragging = true;
    }
  }
  if (!pointer.dragging) return;
  // Once dragging, the press no longer ends in a click.
  if (auto* pressed = pointer.pointerPress.get(); pressed && pressed != dragged) {
    // Only a press held by another object ends here. An object that takes both press and drag
    // keeps its press and gets its up at release.
    sendEnding(pressed, pointer, EventType::PointerUp);
    if (stopped_) return;
    pointer.eligibleForClick = false;
    pointer.pointerPress.reset();
    pointer.rawPointerPress.reset();
  }
  // Read again, since the handlers run above may have changed or destroyed it.
  if (auto* d = pointer.pointerDrag.get()) ExecuteEvents::Execute(d, pointer, EventType::Drag);
}

void PointerInput::processTouches() {
  std::vector<int> seen;
  for (const engine::Touch& touch : engine::Input::touches()) {
    // Not noted as seen, so a finger already tracked is released by the loop at the end.
    if (!finite(touch.position)) continue;
    bool created = false;
    // Held here: a handler may turn the event system off, which lets go of every pointer.
    std::shared_ptr<PointerEventData> held = data(touch.fingerId, created);
    PointerEventData& p = *held;
    seen.push_back(touch.fingerId);
    bool pressed = touch.phase == engine::TouchPhase::Began;
    bool released = touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled;
    p.button = PointerEventData::InputButton::Left;
    p.delta = created || pressed ? glm::vec2(0.0f) : touch.position - p.position;
    p.position = touch.position;
    castInto(p);
    // A finger first seen mid-gesture still presses where it is.
    if (pressed || created) press(p);
    if (stopped_) return;
    if (released) {
      // A finger first seen in its end phase was pressed just above, so a very short tap still
      // gets its whole sequence in one frame.
      release(p, true);
      if (stopped_) return;
      // The next touch with this id starts from a fresh record.
      pointers_.erase(touch.fingerId);
      continue;
    }
    exitAndEnter(p, p.pointerCurrentRaycast.gameObject.get());
    if (stopped_) return;
    drag(p);
    if (stopped_) return;
  }
  // Fingers that vanished without an end phase end now.
  std::vector<int> gone;
  // Ids are collected first because erasing inside this loop would invalidate its iterator. Ids
  // below 0 are not fingers and are left alone.
  for (auto& [id, p] : pointers_)
    if (id >= 0 && std::find(seen.begin(), seen.end(), id) == seen.end()) gone.push_back(id);
  for (int id : gone) {
    std::shared_ptr<PointerEventData> held = pointers_[id];
    // No new cast is made: the release acts on what the finger was last over.
    release(*held, true);
    if (stopped_) return;
    pointers_.erase(id);
  }
}

void PointerInput::processMouse() {
  glm::vec2 position(engine::Input::mousePosition());
  bool down = engine::Input::GetMouseButtonDown(0), up = engine::Input::GetMouseButtonUp(0);
  if (!finite(position)) return;
  // A headless run never moves the mouse: until it does, it is not a pointer.
  if (!mouseSeen_ && position == glm::vec2(0.0f) && !down && !up && !engine::Input::GetMouseButton(0)) return;
  mouseSeen_ = true;
  bool created = false;
  std::shared_ptr<PointerEventData> held = data(PointerEventData::kMouseLeft, created);
  PointerEventData& p = *held;
  p.button = PointerEventData::InputButton::Left;
  p.delta = created ? glm::vec2(0.0f) : position - p.position;
  p.position = position;
  castInto(p);
  // Down and up may both be set in one frame; press then runs before release, so a fast click is
  // kept.
  if (down) press(p);
  if (stopped_) return;
  if (up) release(p, false);
  if (stopped_) return;
  exitAndEnter(p, p.pointerCurrentRaycast.gameObject.get());
  if (stopped_) return;
  if (engine::Input::GetMouseButton(0) || down) drag(p);
}

void PointerInput::process() {
  // A cancel from an earlier frame must not stop this one.
  stopped_ = false;
  // The selected object hears about every frame it stays selected.
  if (auto* selected = system_.currentSelectedGameObject()) {
    BaseEventData data(&system_);
    ExecuteEvents::Execute(selected, data, EventType::UpdateSelected);
    if (stopped_) return;
  }
  // Fingers still tracked also choose the touch path, so when the last one vanishes processTouches
  // runs once more to release it before the mouse takes over.
  if (engine::Input::touchCount() > 0 || std::any_of(pointers_.begin(), pointers_.end(),
                                                    [](const auto& p) { return p.first >= 0; })) {
    processTouches();
  } else {
    processMouse();
  }
}

void PointerInput::cancelAll() {
  // Whatever is processing input this frame stops at its next step; the pointers it holds stay alive
  // until it lets go of them.
  stopped_ = true;
  // Emptied before any event is sent, so a handler that leads back here finds nothing left to
  // cancel.
  auto pointers = std::move(pointers_);
  pointers_.clear();
  for (auto& [id, p] : pointers) {
    // What a handler turned input off from is not sent again.
    const bool upSent = ending_.pointer == p.get() && ending_.type == EventType::PointerUp;
    const bool endDragSent = ending_.pointer == p.get() && ending_.type == EventType::EndDrag;
    if (auto* pressed = p->pointerPress.get(); pressed && !upSent)
      ExecuteEvents::Execute(pressed, *p, EventType::PointerUp);
    if (auto* dragged = p->pointerDrag.get(); dragged && p->dragging && !endDragSent)
      ExecuteEvents::Execute(dragged, *p, EventType::EndDrag);
    p->pointerPress.reset();
    p->pointerDrag.reset();
    p->dragging = false;
    // Comes last, so objects get their up and end drag before their exit.
    exitAndEnter(*p, nullptr);
  }
}

}  // namespace ui
