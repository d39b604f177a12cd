/*
 * Steps a Lua table as an engine routine; a dead environment or a failed step reads as its end.
 */
#include "platform/luavm/LuaRoutine.h"

#include "platform/luavm/Waits.h"

namespace luavm {

bool LuaRoutine::MoveNext() {
  if (!table_.live()) return false;
  Result<bool> more = table_.call<bool>("MoveNext", table_);
  if (!more) {
    engine::Debug::LogError("[luavm.LuaRoutine] MoveNext failed: {0}", more.error());
    return false;
  }
  return more.value();
}

engine::Wait LuaRoutine::Current() { return table_.get<engine::Wait>("Current").value_or(engine::NextFrame{}); }

bool LuaRoutine::isRoutine(lua_State* L, int index) {
  if (!lua_istable(L, index)) return false;
  // lua_getfield honours __index, so a MoveNext inherited through a metatable counts too, and the
  // lookup may raise.
  const bool hasMoveNext = lua_getfield(L, index, "MoveNext") == LUA_TFUNCTION;
  lua_pop(L, 1);
  return hasMoveNext;
}

}  // namespace luavm
