/*
 * Passes the three UI drag callbacks straight to the Lua events of the same names, each with a
 * fresh snapshot; unlike the 3D bridge, it keeps no drag state.
 */
#include "shell/lua/LuaBridgeDragableUI.h"

#include "shell/lua/PointerEventSnapshot.h"

namespace shell {

void LuaBridgeDragableUI::OnBeginDrag(ui::PointerEventData& eventData) {
  CallLuaBindFunc(BehaviourFunc::OnBeginDrag, snapshotOf(eventData));
}

void LuaBridgeDragableUI::OnDrag(ui::PointerEventData& eventData) {
  CallLuaBindFunc(BehaviourFunc::OnDrag, snapshotOf(eventData));
}

void LuaBridgeDragableUI::OnEndDrag(ui::PointerEventData& eventData) {
  CallLuaBindFunc(BehaviourFunc::OnEndDrag, snapshotOf(eventData));
}

}  // namespace shell
