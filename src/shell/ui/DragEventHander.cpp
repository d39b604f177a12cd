/*
 * Passes drag events to the stored Lua table, each with a snapshot of the pointer data.
 */
#include "shell/ui/DragEventHander.h"

#include "shell/lua/PointerEventSnapshot.h"
#include "shell/ui/LuaRelayCall.h"

namespace shell {

void DragEventHander::OnBeginDrag(ui::PointerEventData& eventData) {
  // The flag is tested here alone, so clearing it during a drag holds back neither moves nor end.
  if (draggable) callLuaRelay(_luaTable, "OnBeginDrag", snapshotOf(eventData), _userData);
}

void DragEventHander::OnDrag(ui::PointerEventData& eventData) {
  callLuaRelay(_luaTable, "OnDrag", snapshotOf(eventData), _userData);
}

void DragEventHander::OnEndDrag(ui::PointerEventData& eventData) {
  callLuaRelay(_luaTable, "OnEndDrag", snapshotOf(eventData), _userData);
}

}  // namespace shell
