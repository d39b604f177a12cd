/*
 * Picks the current event system, tracks the selected object and gathers raycast hits in
 * front-to-back order. Enabling a system puts it in a shared registry with a rising serial number,
 * and current() returns the active one with the highest serial. Each frame that system first
 * updates the canvases and then lets its PointerInput process the pointers. Selection changes go
 * through ExecuteEvents, with a flag that blocks nested changes.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <tuple>

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/BaseRaycaster.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ExecuteEvents.h"

namespace ui {
namespace {

// Holds weak pointers so that being listed does not keep an event system alive.
struct Registry {
  std::vector<std::weak_ptr<EventSystem>> systems;
  uint64_t serial = 0;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

engine::GameObject* BaseEventData::selectedObject() const {
  return eventSystem_ ? eventSystem_->currentSelectedGameObject() : nullptr;
}

EventSystem::EventSystem() : input_(std::make_unique<PointerInput>(*this)) {}
EventSystem::~EventSystem() = default;

EventSystem* EventSystem::current() {
  auto& r = registry();
  // Dropping expired and destroyed entries first is what lets the loop below use the locked
  // pointer without a null check.
  std::erase_if(r.systems, [](const std::weak_ptr<EventSystem>& w) {
    auto s = w.lock();
    return !s || s->destroyed();
  });
  EventSystem* best = nullptr;
  for (auto& w : r.systems) {
    auto s = w.lock();
    // The latest enable wins: if A gets serial 1, B gets 2 and A is enabled again with 3, A is
    // current.
    if (s->isActiveAndEnabled() && (!best || s->enableSerial_ > best->enableSerial_)) best = s.get();
  }
  return best;
}

void EventSystem::setPixelDragThreshold(int pixels) {
  if (pixels < 0) {
    engine::Debug::LogError("[EventSystem.pixelDragThreshold] {0} is negative; it stays {1}", pixels,
                            pixelDragThreshold_);
    return;
  }
  pixelDragThreshold_ = pixels;
}

void EventSystem::SetSelectedGameObject(engine::GameObject* selected, BaseEventData* eventData) {
  if (selecting_) {
    engine::Debug::LogError("[EventSystem.SetSelectedGameObject] called while already selecting {0}",
                            selected ? selected->name() : "none");
    return;
  }
  if (selected == selected_.get()) return;
  BaseEventData own(this);
  BaseEventData& data = eventData ? *eventData : own;
  selecting_ = true;
  if (auto* old = selected_.get()) ExecuteEvents::Execute(old, data, EventType::Deselect);
  // Assigned between the two events, so a Deselect handler still sees the old object as selected
  // and a Select handler sees the new one.
  selected_ = engine::refOf(selected);
  if (selected) ExecuteEvents::Execute(selected, data, EventType::Select);
  selecting_ = false;
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
  results.clear();
  int contributing = 0;
  for (BaseRaycaster* raycaster : BaseRaycaster::all()) {
    size_t before = results.size();
    raycaster->Raycast(eventData, results);
    // A raycaster that hit nothing does not count towards the duplicate check at the end.
    if (results.size() == before) continue;
    ++contributing;
    float depth = raycaster->eventCameraDepth();
    int sortPriority = raycaster->sortOrderPriority(), renderPriority = raycaster->renderOrderPriority();
    for (size_t i = before; i < results.size(); ++i) {
      results[i].cameraDepth = depth;
      results[i].sortOrderPriority = sortPriority;
      results[i].renderOrderPriority = renderPriority;
    }
  }
  // Front to back: the later-drawn canvas and graphic first.
  auto key = [](const RaycastResult& r) {
    return std::make_tuple(r.cameraDepth, r.sortOrderPriority, r.renderOrderPriority, r.sortingLayer,
                           r.sortingOrder, r.depth);
  };
  // Key fields compare in order, larger first; equal keys put the nearer hit first, so distance 2
  // precedes 5. The stable sort leaves full ties in raycaster order.
  std::stable_sort(results.begin(), results.end(), [&](const RaycastResult& a, const RaycastResult& b) {
    auto ka = key(a), kb = key(b);
    if (ka != kb) return ka > kb;
    return a.distance < b.distance;
  });
  // A graphic reached through two raycasters (nested canvases) is one hit.
  if (contributing < 2) return;
  std::vector<RaycastResult> unique;
  unique.reserve(results.size());
  for (auto& r : results) {
    // The list is already sorted, so the copy that survives is the frontmost one.
    bool seen = std::any_of(unique.begin(), unique.end(),
                            [&](const RaycastResult& u) { return u.gameObject == r.gameObject && u.depth == r.depth; });
    if (!seen) unique.push_back(r);
  }
  results.swap(unique);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  const PointerEventData* p = input_->pointer(pointerId);
  return p && p->pointerEnter;
}

void EventSystem::OnEnable() {
  auto& r = registry();
  enableSerial_ = ++r.serial;
  auto self = std::static_pointer_cast<EventSystem>(shared_from_this());
  // A disabled system stays listed, so enabling it again must not add a second entry.
  if (std::none_of(r.systems.begin(), r.systems.end(),
                   [&](const std::weak_ptr<EventSystem>& w) { return w.lock() == self; }))
    r.systems.push_back(self);
}

void EventSystem::OnDisable() { input_->cancelAll(); }

void EventSystem::Update() {
  if (current() != this) return;
  // Must run before the pointers are processed, so that they are cast against up-to-date canvases.
  Canvas::ForceUpdateCanvases();
  input_->process();
}

// Copies the enabled state and drag threshold; the clone starts with no selection and its own
// PointerInput, and joins the registry when its OnEnable runs.
std::shared_ptr<engine::Component> EventSystem::clone() const {
  auto copy = std::make_shared<EventSystem>();
  copy->setEnabled(enabled());
  copy->pixelDragThreshold_ = pixelDragThreshold_;
  return copy;
}

}  // namespace ui
