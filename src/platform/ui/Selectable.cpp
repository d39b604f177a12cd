/*
 * Turns pointer, selection and interactability changes into one visual state and draws it on the
 * target graphic. The event handlers only record a flag and then call applyState, which works out
 * the state afresh and skips the drawing when nothing changed. Awake has to find the graphic
 * before OnEnable can paint it, and OnDisable clears the flags and the effect. Update polls for
 * interactability changes that come from outside the control.
 */
#include "platform/ui/Selectable.h"

#include "platform/engine/CloneMap.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventData.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"

namespace ui {
namespace {

engine::Color times(const engine::Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a * k}; }

}  // namespace

// Switching off gives up the event system's selection first, so a disabled control does not stay
// the selected object. lastInteractable_ is left alone; the next Update notices the change, and
// its applyState call returns early because the state is already shown.
void Selectable::setInteractable(bool v) {
  interactable_ = v;
  if (!v && EventSystem::current() && EventSystem::current()->currentSelectedGameObject() == gameObject())
    EventSystem::current()->SetSelectedGameObject(nullptr);
  applyState(false);
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::allowsInteraction(gameObject()); }

void Selectable::setTransition(Transition t) {
  transition_ = t;
  applyState(true);
}

void Selectable::setColors(const ColorBlock& block) {
  colors_ = block;
  applyState(true);
}

Graphic* Selectable::targetGraphic() const { return targetGraphic_.get(); }
void Selectable::setTargetGraphic(Graphic* graphic) {
  targetGraphic_ = engine::refOf(graphic);
  applyState(true);
}

Image* Selectable::image() const { return dynamic_cast<Image*>(targetGraphic()); }

// The order of the tests is the priority. A selected control with the pointer inside shows Pressed
// while held and Selected after release; Highlighted appears only without a selection.
Selectable::SelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointerDown_) return SelectionState::Pressed;
  if (hasSelection_) return SelectionState::Selected;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::applyState(bool instant) {
  SelectionState state = currentSelectionState();
  // An instant call passes even when the state is unchanged, so setters that alter the look, and
  // OnEnable, can force a repaint.
  if (shownOnce_ && state == shown_ && !instant) return;
  shown_ = state;
  shownOnce_ = true;
  Graphic* graphic = targetGraphic();
  // The state is already recorded here, even if nothing can be drawn yet; OnEnable later repaints
  // with instant set.
  if (!graphic || !isActiveAndEnabled()) return;
  if (transition_ == Transition::ColorTint) {
    const engine::Color* c = &colors_.normalColor;
    switch (state) {
      case SelectionState::Highlighted: c = &colors_.highlightedColor; break;
      case SelectionState::Pressed: c = &colors_.pressedColor; break;
      case SelectionState::Selected: c = &colors_.selectedColor; break;
      case SelectionState::Disabled: c = &colors_.disabledColor; break;
      case SelectionState::Normal: break;
    }
    graphic->CrossFadeColor(times(*c, colors_.colorMultiplier), instant ? 0.0f : colors_.fadeDuration, true, true);
  } else if (transition_ == Transition::SpriteSwap) {
    if (Image* img = image()) {
      // Normal, or a state without a sprite, leaves this null, which takes the override away.
      std::shared_ptr<engine::Sprite> sprite;
      switch (state) {
        case SelectionState::Highlighted: sprite = spriteState_.highlightedSprite; break;
        case SelectionState::Pressed: sprite = spriteState_.pressedSprite; break;
        case SelectionState::Selected: sprite = spriteState_.selectedSprite; break;
        case SelectionState::Disabled: sprite = spriteState_.disabledSprite; break;
        case SelectionState::Normal: break;
      }
      img->setOverrideSprite(std::move(sprite));
    }
  }
}

void Selectable::Select() {
  EventSystem* system = EventSystem::current();
  // Does nothing while the event system is in the middle of another selection change, so
  // selections do not nest.
  if (!system || system->alreadySelecting()) return;
  system->SetSelectedGameObject(gameObject());
}

void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  applyState(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
  applyState(false);
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  if (IsInteractable() && eventData.eventSystem()) eventData.eventSystem()->SetSelectedGameObject(gameObject(), &eventData);
  // Recorded even when not interactable, since Disabled outranks it. If interaction comes back
  // while the button is held, Update moves the control to Pressed.
  pointerDown_ = true;
  applyState(false);
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  pointerDown_ = false;
  applyState(false);
}

void Selectable::OnSelect(BaseEventData&) {
  hasSelection_ = true;
  applyState(false);
}

void Selectable::OnDeselect(BaseEventData&) {
  hasSelection_ = false;
  applyState(false);
}

// A graphic set from code wins over the path, and the path wins over a graphic on the same object.
// If the path yields none, the last step still applies.
void Selectable::Awake() {
  if (!targetGraphic_ && targetGraphicPath_.set())
    if (auto* go = targetGraphicPath_.resolve(*gameObject(), "targetGraphic"))
      targetGraphic_ = engine::refOf(go->GetComponent<Graphic>());
  if (!targetGraphic_) targetGraphic_ = engine::refOf(gameObject()->GetComponent<Graphic>());
}

void Selectable::OnEnable() {
  lastInteractable_ = IsInteractable();
  applyState(true);
}

// Drops the flags because the matching exit, up or deselect may not arrive while disabled. The
// effect is undone directly: white with no fade for a tint, no override for a sprite swap.
void Selectable::OnDisable() {
  pointerInside_ = pointerDown_ = hasSelection_ = false;
  if (Graphic* g = targetGraphic(); g && transition_ == Transition::ColorTint)
    g->CrossFadeColor(engine::Color::white(), 0, true, true);
  if (Image* img = image(); img && transition_ == Transition::SpriteSwap) img->setOverrideSprite(nullptr);
}

void Selectable::Update() {
  // A canvas group above may switch interaction off or on without telling the control.
  bool now = IsInteractable();
  if (now != lastInteractable_) {
    lastInteractable_ = now;
    applyState(false);
  }
}

void Selectable::remapReferences(const engine::CloneMap& map) { targetGraphic_ = map.map(targetGraphic_); }

}  // namespace ui
