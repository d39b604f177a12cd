#pragma once

#include <lua.h>

namespace luavm {

// Argument errors of bound calls, worded after what Lua content wrote:
//   bad argument #2 to 'GamePrefs.SetInt' (integer expected, got string)   static functions, methods
//   bad argument #1 to constructor 'GameObject' (string expected, got table)
//   calling 'GameObject.SetActive' on bad self (object was destroyed)
//   bad value for property 'Counter.value' (integer expected, got string)    (static property ...)
//   bad self for property 'GameObject.name' (object was destroyed)
// Arguments are numbered from 1 as the call in Lua shows them (self and the class table not counted).
// Raised anywhere else, they read as Lua's own argument errors. Conversion traits raise through these.
[[noreturn]] void argError(lua_State* L, int index, const char* message);
// argError with "<expected> expected, got <the value's class or type>".
[[noreturn]] void typeError(lua_State* L, int index, const char* expected);

}  // namespace luavm
