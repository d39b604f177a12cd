/*
 * Hands presses and releases to the stored Lua table by callback name.
 */
#include "shell/ui/EventTriggerHander.h"

#include "shell/ui/LuaRelayCall.h"

namespace shell {

void EventTriggerHander::OnPointerDown() { callLuaRelay(_luaTable, "OnPointerDown"); }
void EventTriggerHander::OnPointerUp() { callLuaRelay(_luaTable, "OnPointerUp"); }

}  // namespace shell
