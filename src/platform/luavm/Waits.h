#pragma once

#include <memory>
#include <type_traits>
#include <variant>

#include <lua.h>

#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TaskHandle.h"
#include "platform/engine/Waits.h"
#include "platform/luavm/LuaRoutine.h"
#include "platform/luavm/Stack.h"
#include "platform/luavm/Table.h"

namespace luavm {

// What a frame task waits on, from any Lua value: nil waits one frame; the host's wait objects
// (engine::WaitForSeconds, NextFrame, WaitForEndOfFrame), async operations, task handles and host
// routines wait on themselves; a table with MoveNext is a routine that Lua supplies (LuaRoutine). Any
// other value waits one frame, as the engine does with a value it does not know.
template <>
struct Stack<engine::Wait> {
  static constexpr Kinds kinds = kind::Any;
  static constexpr bool byValue = true;

  static bool is(lua_State*, int) { return true; }

  static engine::Wait get(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TUSERDATA) {
      if (auto* s = object<engine::WaitForSeconds>(L, index)) return *s;
      if (object<engine::WaitForEndOfFrame>(L, index)) return engine::WaitForEndOfFrame{};
      if (auto* h = object<engine::TaskHandle>(L, index)) return *h;
      if (detail::isObject<engine::AsyncOperation>(L, index)) return Stack<engine::AsyncOperationPtr>::get(L, index);
      if (detail::isObject<engine::Routine>(L, index)) return Stack<std::shared_ptr<engine::Routine>>::get(L, index);
    } else if (LuaRoutine::isRoutine(L, index)) {
      return std::make_shared<LuaRoutine>(Stack<Table>::get(L, index));
    }
    return engine::NextFrame{};
  }

  static void push(lua_State* L, const engine::Wait& wait) {
    std::visit(
        [L](const auto& w) {
          using W = std::decay_t<decltype(w)>;
          if constexpr (std::is_same_v<W, engine::NextFrame>) lua_pushnil(L);
          else if constexpr (std::is_same_v<W, std::shared_ptr<engine::Routine>>) pushRoutine(L, w);
          else Stack<W>::push(L, w);
        },
        wait);
  }

 private:
  template <class T>
  static T* object(lua_State* L, int index) {
    return static_cast<T*>(userdata::sharedObject(L, index, classIdOf<T>()));
  }

  // A LuaRoutine goes back as its table; a host routine as itself.
  static void pushRoutine(lua_State* L, const std::shared_ptr<engine::Routine>& routine) {
    if (const auto* lua = dynamic_cast<const LuaRoutine*>(routine.get())) Stack<Table>::push(L, lua->table());
    else Stack<std::shared_ptr<engine::Routine>>::push(L, routine);
  }
};

}  // namespace luavm
