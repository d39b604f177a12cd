#pragma once

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/luavm/Table.h"
#include "platform/ui/EventHandlers.h"

namespace shell {

// Forwards its object's drag events to "OnBeginDrag", "OnDrag" and "OnEndDrag" of a Lua table, with the
// pointer event data and a number Lua chose. A drag begins in Lua only while `draggable` is set; its
// moves and end always reach Lua.
class DragEventHander : public engine::Component,
                        public ui::IBeginDragHandler,
                        public ui::IDragHandler,
                        public ui::IEndDragHandler {
 public:
  void SetCallBackHander(const luavm::Table& luaTab) { _luaTable = luaTab; }
  void SetUserData(int32_t data) { _userData = data; }

  void OnBeginDrag(ui::PointerEventData& eventData) override;
  void OnDrag(ui::PointerEventData& eventData) override;
  void OnEndDrag(ui::PointerEventData& eventData) override;

  bool draggable = false;

 private:
  luavm::Table _luaTable;
  int32_t _userData = 0;
};

}  // namespace shell
