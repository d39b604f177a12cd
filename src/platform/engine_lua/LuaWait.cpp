/*
 * Converts between values that Lua yields and host waits, and steps routines that Lua tables
 * supply. A table with a MoveNext function becomes a LuaRoutine, whose Current goes through the
 * same conversion, so one Lua routine can wait on another.
 */
#include "platform/engine_lua/LuaWait.h"

#include <lauxlib.h>

#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Debug.h"
#include "platform/engine_lua/LuaRoutine.h"
#include "platform/luavm/Reference.h"
#include "platform/luavm/Table.h"

namespace luavm {

engine::Wait Stack<engine::Wait>::get(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TNONE:
    case LUA_TNIL:
    case LUA_TTHREAD: return engine::NextFrame{};
    case LUA_TUSERDATA:
      if (auto* seconds = userdata::value<engine::WaitForSeconds>(L, index)) return *seconds;
      if (auto* task = userdata::value<engine::TaskHandle>(L, index)) return *task;
      if (Stack<std::shared_ptr<engine::AsyncOperation>>::is(L, index))
        return Stack<std::shared_ptr<engine::AsyncOperation>>::get(L, index);
      break;
    case LUA_TTABLE:
      // lua_getfield pushes a value even when the field is missing, so both paths pop it before
      // index is used again; a negative index would otherwise be one slot off.
      if (lua_getfield(L, index, "MoveNext") == LUA_TFUNCTION) {
        lua_pop(L, 1);
        return std::make_shared<enginelua::LuaRoutine>(Table(Reference::at(L, index)));
      }
      lua_pop(L, 1);
      break;
    default: break;
  }
  engine::Debug::LogError("[Yield] cannot wait on a {0}; waiting one frame", luaL_typename(L, index));
  return engine::NextFrame{};
}

// Waits with no branch here, such as NextFrame or a routine, become nil, which get reads back as
// one frame.
void Stack<engine::Wait>::push(lua_State* L, const engine::Wait& wait) {
  if (auto* seconds = std::get_if<engine::WaitForSeconds>(&wait)) return userdata::pushValue(L, *seconds);
  if (auto* task = std::get_if<engine::TaskHandle>(&wait)) return userdata::pushValue(L, *task);
  if (auto* op = std::get_if<engine::AsyncOperationPtr>(&wait)) return Stack<engine::AsyncOperationPtr>::push(L, *op);
  lua_pushnil(L);
}

}  // namespace luavm

namespace enginelua {

bool LuaRoutine::MoveNext() {
  auto more = table_.call<bool>("MoveNext", table_);
  if (!more) {
    engine::Debug::LogError("[LuaRoutine.MoveNext] {0}", more.error());
    return false;
  }
  return more.value();
}

// If Current cannot be read as a wait, the routine still goes on after one frame.
engine::Wait LuaRoutine::Current() {
  return table_.get<engine::Wait>("Current").value_or(engine::Wait{engine::NextFrame{}});
}

}  // namespace enginelua
