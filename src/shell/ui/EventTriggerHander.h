#pragma once

#include "platform/engine/Component.h"
#include "platform/luavm/Table.h"

namespace shell {

// Calls "OnPointerDown" and "OnPointerUp" of a Lua table, without arguments, from the entries of an
// event-trigger component that the screen binds to OnPointerDown() and OnPointerUp().
// A document's EventTrigger entry reaches them by method name ("OnPointerDown", "OnPointerUp").
class EventTriggerHander : public engine::Component {
 public:
  EventTriggerHander();
  EventTriggerHander(const EventTriggerHander& other);

  void SetCallBackHander(const luavm::Table& luaTab) { _luaTable = luaTab; }
  void OnPointerDown();
  void OnPointerUp();

 private:
  luavm::Table _luaTable;
};

}  // namespace shell
