#pragma once

#include <lua.h>

// The benchmark's reference: the same classes bound by hand with the Lua C API as well as it can be
// done (a self check that compares the metatable's pointer, metatables pushed through registry
// references, a weak cache table for identity), as the global table Raw.
namespace bench {

void installRawApi(lua_State* L);

// The resume function that Raw.Bench.Wait stored (a registry reference), or LUA_NOREF.
int takeRawPending();

}  // namespace bench
