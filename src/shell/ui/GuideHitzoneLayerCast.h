#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/ui/EventHandlers.h"

namespace shell {

// Sits on the input-catching area of a tutorial overlay and passes the touches it receives on to the
// objects beneath it that are on the "Guide" layer, so the highlighted controls stay usable. Presses,
// releases, clicks and exits reach every such object under the pointer; a drag goes to the frontmost one
// only, and a second drag (another finger's) is ignored until that one ends. The object that received the event itself is
// never sent it again.
class GuideHitzoneLayerCast : public engine::Component,
                              public ui::IPointerDownHandler,
                              public ui::IPointerUpHandler,
                              public ui::IPointerClickHandler,
                              public ui::IPointerExitHandler,
                              public ui::IBeginDragHandler,
                              public ui::IDragHandler,
                              public ui::IEndDragHandler,
                              public ui::IDropHandler {
 public:
  void OnPointerDown(ui::PointerEventData& eventData) override;
  void OnPointerUp(ui::PointerEventData& eventData) override;
  void OnPointerClick(ui::PointerEventData& eventData) override;
  void OnPointerExit(ui::PointerEventData& eventData) override;
  void OnBeginDrag(ui::PointerEventData& eventData) override;
  void OnDrag(ui::PointerEventData& eventData) override;
  void OnEndDrag(ui::PointerEventData& eventData) override;
  void OnDrop(ui::PointerEventData& eventData) override;

  // The object that receives the current pass-through drag, or none.
  engine::Ref<engine::GameObject> dragedObject;

 private:
  void passToAll(ui::PointerEventData& eventData, ui::EventType type);
  engine::GameObject* dragTargetFor(const ui::PointerEventData& eventData) const;

  // The pointer whose begin-drag started the pass-through drag.
  int dragPointer_ = 0;
};

}  // namespace shell
