#pragma once

#include "platform/engine/Component.h"
#include "platform/luavm/Table.h"
#include "platform/ui/EventHandlers.h"

namespace shell {

// Forwards its object's pointer and drag events, its enabling and its frame ticks to functions of a Lua
// table ("OnUpdate", "OnEnable", "OnBeginDrag", "OnDrag", "OnEndDrag", "OnPointerDown", "OnPointerUp",
// "OnPointerClick", "OnPointerExit"). Pointer down, up, click and exit first make its object the event
// system's selected object.
class PointerEventHander : public engine::Component,
                           public ui::IBeginDragHandler,
                           public ui::IDragHandler,
                           public ui::IEndDragHandler,
                           public ui::IPointerDownHandler,
                           public ui::IPointerUpHandler,
                           public ui::IPointerClickHandler,
                           public ui::IPointerExitHandler {
 public:
  // Stores the table (none detaches it).
  void SetCallBackHander(const luavm::Table& luaTab) { _luaTable = luaTab; }

  void Update() override;
  void OnEnable() override;
  void OnBeginDrag(ui::PointerEventData& eventData) override;
  void OnDrag(ui::PointerEventData& eventData) override;
  void OnEndDrag(ui::PointerEventData& eventData) override;
  void OnPointerDown(ui::PointerEventData& eventData) override;
  void OnPointerUp(ui::PointerEventData& eventData) override;
  void OnPointerClick(ui::PointerEventData& eventData) override;
  void OnPointerExit(ui::PointerEventData& eventData) override;

 private:
  void forward(const char* function, ui::PointerEventData& eventData, bool select);

  luavm::Table _luaTable;
};

}  // namespace shell
