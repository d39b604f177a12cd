#pragma once

#include <lua.h>

// The benchmark's reference: the same classes bound by hand with the Lua C API (the usual idioms:
// luaL_checkudata, luaL_setmetatable, a weak cache table for identity), as the global table Raw.
namespace bench {

void installRawApi(lua_State* L);

// The resume function that Raw.Bench.Wait stored (a registry reference), or LUA_NOREF.
int takeRawPending();

}  // namespace bench
