/*
 * Finds the Lua type of a held reference by pushing it, reading it and popping it.
 */
#include "platform/luavm/Value.h"

namespace luavm {

Type Value::type() const {
  if (!ref_.live()) return Type::Nil;
  lua_State* L = ref_.env()->state();
  if (!lua_checkstack(L, 1)) return Type::Nil;
  ref_.push(L);
  const Type t = typeAt(L, -1);
  lua_pop(L, 1);
  return t;
}

}  // namespace luavm
