/*
 * Compares two Lua functions by identity and clones event data for listeners.
 */
#include "platform/ui_lua/UiEvent.h"

#include <lua.h>

#include "platform/luavm/Env.h"

namespace uilua::detail {

bool sameFunction(const luavm::Reference& a, const luavm::Reference& b) {
  // Both values go on one stack, so they must share an environment.
  if (!a.live() || !b.live() || a.env() != b.env()) return false;
  lua_State* L = a.env()->state();
  if (!lua_checkstack(L, 2)) return false;
  a.push(L);
  b.push(L);
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same;
}

}  // namespace uilua::detail

namespace uilua {

std::shared_ptr<ui::BaseEventData> LuaArg<ui::BaseEventData&>::to(ui::BaseEventData& data) {
  // Tested first, because copying as BaseEventData would slice off the pointer part.
  if (auto* pointer = dynamic_cast<ui::PointerEventData*>(&data)) return std::make_shared<ui::PointerEventData>(*pointer);
  return std::make_shared<ui::BaseEventData>(data);
}

}  // namespace uilua
