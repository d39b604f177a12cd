#pragma once

#include "platform/ui/EventHandlers.h"
#include "shell/lua/LuaBridgeBase.h"

namespace shell {

// A bridge on a UI object that raises the UI drag events with the pointer event data.
class LuaBridgeDragableUI : public LuaBridgeBase,
                            public ui::IBeginDragHandler,
                            public ui::IDragHandler,
                            public ui::IEndDragHandler {
 public:
  void OnBeginDrag(ui::PointerEventData& eventData) override;
  void OnDrag(ui::PointerEventData& eventData) override;
  void OnEndDrag(ui::PointerEventData& eventData) override;
};

}  // namespace shell
