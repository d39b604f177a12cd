/*
 * A left click and a submit both end in press, which raises the signal only while the button is
 * active, enabled and interactable.
 */
#include "platform/ui/Button.h"

#include "platform/ui/EventData.h"

namespace ui {

void Button::press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick_.Invoke();
}

void Button::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  press();
}

void Button::OnSubmit(BaseEventData&) { press(); }

}  // namespace ui
