#pragma once

#include <lauxlib.h>
#include <lua.h>

namespace luavm {

class Env;
class ClassTables;

// What a bound function may need of its state, one pointer away: the state's extra space points here, and
// Lua copies the extra space into every coroutine.
struct StateData {
  Env* env = nullptr;
  ClassTables* classTables = nullptr;
  int identityCache = LUA_NOREF;  // registry reference of the weak table from object identity to userdata
};

inline StateData& stateData(lua_State* L) { return **static_cast<StateData**>(lua_getextraspace(L)); }

}  // namespace luavm
