#pragma once

#include "platform/engine/TaskHandle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Waits.h"
#include "platform/luavm/Stack.h"

namespace luavm {

template <>
struct IsValueType<engine::WaitForSeconds> : std::true_type {};
template <>
struct IsValueType<engine::TaskHandle> : std::true_type {};

// What Lua hands a host wait: nil (the next frame), a WaitForSeconds, a task handle, any pending
// operation (a request, a load), or a routine table with MoveNext and Current. A dead coroutine or any
// other value waits one frame; values that are no wait at all are logged.
template <>
struct Stack<engine::Wait> {
  static constexpr Kinds kinds = kind::Any;
  static constexpr bool byValue = true;
  static constexpr bool raiseFree = false;
  static bool is(lua_State*, int) { return true; }
  static engine::Wait get(lua_State* L, int index);
  static void push(lua_State* L, const engine::Wait& wait);
};

}  // namespace luavm
