#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/Signal.h"

namespace ui {

// A control that raises onClick when clicked (or submitted) while interactable.
class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  Signal<>& onClick() { return onClick_; }

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;

 private:
  void press();
  Signal<> onClick_;
};

}  // namespace ui
