#pragma once

#include <lua.h>

namespace luavm {

// The type of a Lua value as the host sees it.
enum class Type { Nil, Boolean, Number, String, Table, Function, Userdata, LightUserdata, Thread };

inline Type typeAt(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN: return Type::Boolean;
    case LUA_TNUMBER: return Type::Number;
    case LUA_TSTRING: return Type::String;
    case LUA_TTABLE: return Type::Table;
    case LUA_TFUNCTION: return Type::Function;
    case LUA_TUSERDATA: return Type::Userdata;
    case LUA_TLIGHTUSERDATA: return Type::LightUserdata;
    case LUA_TTHREAD: return Type::Thread;
    default: return Type::Nil;
  }
}

}  // namespace luavm
