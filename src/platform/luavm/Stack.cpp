/*
 * Fixes the length of lists with nil items, for which Lua's own # may give any border.
 */
#include "platform/luavm/Stack.h"

namespace luavm::detail {
namespace {

int listLength(lua_State* L) {
  lua_getfield(L, 1, "n");
  return 1;
}

char listMetatableKey;  // its address keys the shared metatable in the registry

}  // namespace

// `table` must be an absolute index, since the pushes below would shift a relative one.
void keepLength(lua_State* L, int table, lua_Integer size) {
  lua_pushinteger(L, size);
  lua_setfield(L, table, "n");
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &listMetatableKey) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, listLength);
    lua_setfield(L, -2, "__len");
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &listMetatableKey);
  }
  lua_setmetatable(L, table);
}

}  // namespace luavm::detail
