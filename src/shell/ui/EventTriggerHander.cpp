#include "shell/ui/EventTriggerHander.h"

#include "shell/ui/LuaRelayCall.h"

namespace shell {

EventTriggerHander::EventTriggerHander() {
  addMessageHandler("OnPointerDown", [this](const std::string&) { OnPointerDown(); });
  addMessageHandler("OnPointerUp", [this](const std::string&) { OnPointerUp(); });
}

// Message handlers are not copied with a component: the copy adds its own.
EventTriggerHander::EventTriggerHander(const EventTriggerHander& other)
    : EventTriggerHander() {
  _luaTable = other._luaTable;
}

void EventTriggerHander::OnPointerDown() { callLuaRelay(_luaTable, "OnPointerDown"); }
void EventTriggerHander::OnPointerUp() { callLuaRelay(_luaTable, "OnPointerUp"); }

}  // namespace shell
