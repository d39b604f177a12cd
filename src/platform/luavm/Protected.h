#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>

#include <lua.h>

#include "platform/luavm/Result.h"

namespace luavm {

// The message handler of every call from the host into Lua: the error text followed by a traceback.
int traceback(lua_State* L);

// Raises a Lua error with `message`, prefixed by the position of the Lua code that called us.
[[noreturn]] void raise(lua_State* L, std::string_view message);

// The error text left at the top of the stack by a failed lua_pcall with the traceback handler.
std::string errorText(lua_State* L, int status);

namespace detail {

struct ProtectedBody {
  void* body;
  void (*run)(void* body, lua_State* L);
};

Result<> runProtected(lua_State* L, ProtectedBody& body);

}  // namespace detail

// Runs `body(L)` inside lua_pcall, so that whatever it does to the stack may raise (out of memory, a
// metamethod's error, a conversion) without unwinding into the caller. A std::exception thrown by the body
// becomes the Lua error. The stack is left as it was.
template <class Body>
Result<> protect(lua_State* L, Body&& body) {
  using Plain = std::remove_reference_t<Body>;
  detail::ProtectedBody protectedBody{&body, [](void* b, lua_State* S) { (*static_cast<Plain*>(b))(S); }};
  return detail::runProtected(L, protectedBody);
}

}  // namespace luavm
