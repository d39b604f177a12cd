/*
 * Raises the errors of bound functions: a wrong stack top, or a caught C++ exception whose message
 * waits in a shared static string.
 */
#include "platform/luavm/Trampoline.h"

#include <lauxlib.h>

#include "platform/engine/Debug.h"

namespace luavm::detail {

void stackImbalance(lua_State* L, int expected, int actual) {
  engine::Debug::LogError("[luavm.Trampoline] stack imbalance in a bound function: top {0}, expected {1}", actual,
                          expected);
  luaL_error(L, "stack imbalance in a bound function (top %d, expected %d)", actual, expected);
  __builtin_unreachable();
}

std::string& pendingError() {
  static std::string message;
  return message;
}

void raisePending(lua_State* L) {
  luaL_where(L, 1);
  const std::string& message = pendingError();
  lua_pushlstring(L, message.data(), message.size());
  // Lua holds its own copy by now, and nothing after lua_error runs, so clearing comes first.
  pendingError().clear();
  lua_concat(L, 2);
  lua_error(L);
  __builtin_unreachable();
}

}  // namespace luavm::detail
