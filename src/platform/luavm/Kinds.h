#pragma once

#include <cstdint>

#include <lua.h>

namespace luavm {

// Lua value kinds as bits, so a bound parameter can say which kinds it accepts and overload resolution can
// compare them in one AND. Integer and float are told apart (lua_isinteger), since overloads may differ
// only there.
using Kinds = uint16_t;

namespace kind {
inline constexpr Kinds Nil = 1u << 0;  // also an absent argument
inline constexpr Kinds Boolean = 1u << 1;
inline constexpr Kinds Integer = 1u << 2;
inline constexpr Kinds Float = 1u << 3;
inline constexpr Kinds String = 1u << 4;
inline constexpr Kinds Table = 1u << 5;
inline constexpr Kinds Function = 1u << 6;
inline constexpr Kinds Userdata = 1u << 7;
inline constexpr Kinds LightUserdata = 1u << 8;
inline constexpr Kinds Thread = 1u << 9;
inline constexpr Kinds Number = Integer | Float;
inline constexpr Kinds Any = 0x3ff;
}  // namespace kind

// A table rather than a switch: overload resolution asks this on every call, and an indirect jump over
// alternating argument types mispredicts.
inline Kinds kindAt(lua_State* L, int index) {
  static constexpr Kinds byType[] = {
      kind::Nil,            // LUA_TNONE
      kind::Nil,            // LUA_TNIL
      kind::Boolean,        // LUA_TBOOLEAN
      kind::LightUserdata,  // LUA_TLIGHTUSERDATA
      kind::Number,         // LUA_TNUMBER: integer or float, told below
      kind::String,         // LUA_TSTRING
      kind::Table,          // LUA_TTABLE
      kind::Function,       // LUA_TFUNCTION
      kind::Userdata,       // LUA_TUSERDATA
      kind::Thread,         // LUA_TTHREAD
  };
  const Kinds k = byType[lua_type(L, index) + 1];
  if (k != kind::Number) return k;
  return lua_isinteger(L, index) ? kind::Integer : kind::Float;
}

}  // namespace luavm
