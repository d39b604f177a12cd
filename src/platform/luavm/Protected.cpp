/*
 * Runs host code inside lua_pcall and hands failures back as a Result. The body travels as a light
 * userdata to protectedEntry, which calls it and turns a std::exception into a Lua error. The
 * traceback handler extends the message while the failing call stack still exists, and errorText
 * copies it out before the stack is reset.
 */
#include "platform/luavm/Protected.h"

#include <lauxlib.h>

namespace luavm {

int traceback(lua_State* L) {
  const char* message = lua_tostring(L, 1);
  if (!message) {
    // An error object with __tostring supplies its own text, which is returned without a
    // traceback.
    if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) return 1;
    message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  }
  luaL_traceback(L, L, message, 1);
  return 1;
}

void raise(lua_State* L, std::string_view message) {
  luaL_where(L, 1);
  lua_pushlstring(L, message.data(), message.size());
  lua_concat(L, 2);
  lua_error(L);
  __builtin_unreachable();
}

std::string errorText(lua_State* L, int status) {
  if (lua_type(L, -1) == LUA_TSTRING) {
    size_t size = 0;
    const char* text = lua_tolstring(L, -1, &size);
    return std::string(text, size);
  }
  return status == LUA_ERRMEM ? "not enough memory" : "(error object is not a string)";
}

namespace detail {
namespace {

int protectedEntry(lua_State* L) {
  auto* body = static_cast<ProtectedBody*>(lua_touserdata(L, 1));
  std::string error;
  bool failed = false;
  try {
    body->run(body->body, L);
  } catch (const std::exception& e) {
    error = e.what();
    failed = true;
  }
  // lua_error does not return, so raising waits until the catch block has ended and released the
  // exception.
  if (failed) raise(L, error);
  return 0;
}

}  // namespace

Result<> runProtected(lua_State* L, ProtectedBody& body) {
  const int top = lua_gettop(L);
  if (!lua_checkstack(L, 3)) return Result<>::failure("stack overflow");
  lua_pushcfunction(L, traceback);
  lua_pushcfunction(L, protectedEntry);
  lua_pushlightuserdata(L, &body);
  // top + 1 is the handler's index: with top 4, the handler sits at 5, the entry at 6 and its
  // argument at 7.
  const int status = lua_pcall(L, 1, 0, top + 1);
  Result<> result = status == LUA_OK ? Result<>() : Result<>::failure(errorText(L, status));
  lua_settop(L, top);
  return result;
}

}  // namespace detail
}  // namespace luavm
