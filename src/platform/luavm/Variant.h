#pragma once

#include <type_traits>
#include <variant>

#include "platform/luavm/Stack.h"

namespace luavm {

// A value of one of several types: pushed as the alternative it holds (std::monostate as nil); read as the
// first alternative, in declaration order, that the Lua value converts to.
template <class... T>
struct Stack<std::variant<T...>> {
  template <class U>
  static constexpr Kinds kindsOf() {
    if constexpr (std::is_same_v<U, std::monostate>) return kind::Nil;
    else return Stack<U>::kinds;
  }
  template <class U>
  static bool isOne(lua_State* L, int index) {
    if constexpr (std::is_same_v<U, std::monostate>) return lua_isnoneornil(L, index);
    else return Stack<U>::is(L, index);
  }

  static constexpr Kinds kinds = (kindsOf<T>() | ...);
  static constexpr bool byValue = true;
  static void push(lua_State* L, const std::variant<T...>& v) {
    std::visit(
        [L](const auto& x) {
          using U = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<U, std::monostate>) lua_pushnil(L);
          else Stack<U>::push(L, x);
        },
        v);
  }
  static bool is(lua_State* L, int index) { return (isOne<T>(L, index) || ...); }
  static std::variant<T...> get(lua_State* L, int index) {
    std::variant<T...> out;
    const bool found = ((isOne<T>(L, index) ? (assign<T>(L, index, out), true) : false) || ...);
    if (!found) typeError(L, index, "value");
    return out;
  }

 private:
  template <class U>
  static void assign(lua_State* L, int index, std::variant<T...>& out) {
    if constexpr (std::is_same_v<U, std::monostate>) out = std::monostate{};
    else out = Stack<U>::get(L, index);
  }
};

}  // namespace luavm
