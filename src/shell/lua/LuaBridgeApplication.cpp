/*
 * Forwards engine callbacks to the Lua function in the matching event slot; an event with an empty
 * slot does nothing.
 */
#include "shell/lua/LuaBridgeApplication.h"

#include "platform/engine/Time.h"

namespace shell {

void LuaBridgeApplication::Update() {
  // Cast to float because CallLuaBindFunc takes the Lua parameter type from its argument.
  CallLuaBindFunc(BehaviourFunc::Update, static_cast<float>(engine::Time::deltaTime()));
}

void LuaBridgeApplication::OnApplicationFocus(bool focused) {
  CallLuaBindFunc(BehaviourFunc::OnApplicationFocus, focused);
}

void LuaBridgeApplication::OnApplicationPause(bool paused) { CallLuaBindFunc(BehaviourFunc::OnApplicationPause, paused); }

void LuaBridgeApplication::OnApplicationQuit() { CallLuaBindFunc(BehaviourFunc::OnApplicationQuit); }

}  // namespace shell
