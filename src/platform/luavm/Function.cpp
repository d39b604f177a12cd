/*
 * Words the error for a callback result that does not convert, naming its Lua type.
 */
#include "platform/luavm/Function.h"

namespace luavm::detail {

std::string wrongResult(lua_State* L, int index) {
  return std::string("Lua callback returned a value of the wrong type (") + luaL_typename(L, index) + ")";
}

}  // namespace luavm::detail
