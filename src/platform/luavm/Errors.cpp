/*
 * Raises errors for bad arguments in the script's terms: typeError words the mismatch, and
 * argError finds out whether a property, method, constructor or plain function is running and
 * names it. Neither returns to its caller.
 */
#include "platform/luavm/Errors.h"

#include <lauxlib.h>

#include "platform/luavm/ClassTables.h"
#include "platform/luavm/OverloadSet.h"

namespace luavm {

void argError(lua_State* L, int index, const char* message) {
  lua_Debug ar;
  // Level 0 is the C function now running. lua_getinfo pushes it on top of the stack, which makes
  // lua_gettop its index.
  if (lua_getstack(L, 0, &ar) && lua_getinfo(L, "f", &ar)) {
    const int running = lua_gettop(L);
    bool isStatic = false;
    if (const Property* p = ClassTables::runningProperty(L, running, &isStatic)) {
      const char* what = index == 1 && !isStatic ? "self" : "value";
      luaL_error(L, "bad %s for %sproperty '%s.%s' (%s)", what, isStatic ? "static " : "", p->owner.c_str(),
                 p->name.c_str(), message);
    }
    if (const OverloadSet* set = OverloadSet::running(L, running)) {
      const char* name = set->name().c_str();
      // Counts from the first real argument: if that is at stack index 2, a bad value at index 3
      // is reported as #2.
      const int argument = index - set->firstArgument() + 1;
      if (set->isMethod()) {
        if (index == 1) luaL_error(L, "calling '%s' on bad self (%s)", name, message);
        luaL_error(L, "bad argument #%d to '%s' (%s)", index - 1, name, message);
      }
      if (set->isConstructor()) luaL_error(L, "bad argument #%d to constructor '%s' (%s)", argument, name, message);
      luaL_error(L, "bad argument #%d to '%s' (%s)", argument, name, message);
    }
    lua_settop(L, running - 1);
  }
  luaL_argerror(L, index, message);
  __builtin_unreachable();
}

void typeError(lua_State* L, int index, const char* expected) {
  const char* got = nullptr;
  // The pushed name stays on the stack, which keeps `got` valid until the message is formatted.
  if (luaL_getmetafield(L, index, "__name") == LUA_TSTRING) got = lua_tostring(L, -1);
  else if (lua_type(L, index) == LUA_TLIGHTUSERDATA) got = "light userdata";
  else got = luaL_typename(L, index);
  argError(L, index, lua_pushfstring(L, "%s expected, got %s", expected, got));
}

}  // namespace luavm
