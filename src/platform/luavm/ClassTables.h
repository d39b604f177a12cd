#pragma once

#include <vector>

#include <lauxlib.h>
#include <lua.h>

#include "platform/luavm/ClassRegistry.h"
#include "platform/luavm/StateData.h"

namespace luavm {

// One environment's Lua side of the described classes: a metatable per class (instances) and a class table
// per class (CS.Name), each built on first use and cached by class id; the identity cache that maps an
// object to the one userdata Lua holds for it; the CS root and IsNull.
class ClassTables {
 public:
  // Runs in Lua context (may raise for lack of memory).
  explicit ClassTables(lua_State* L);
  ClassTables(const ClassTables&) = delete;
  ClassTables& operator=(const ClassTables&) = delete;

  static ClassTables& of(lua_State* L) { return *stateData(L).classTables; }

  void pushMetatable(lua_State* L, ClassId cls) {
    if (cls < metatables_.size() && metatables_[cls] != LUA_NOREF) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, metatables_[cls]);
      return;
    }
    buildMetatable(L, cls);
  }
  void pushClassTable(lua_State* L, ClassId cls);
  // The weak-valued table from object identity to userdata.
  void pushCache(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, cacheRef_); }
  int identityCache() const { return cacheRef_; }

  // Pushes the class table or namespace table called `fullName`, or nil.
  static void pushQualified(lua_State* L, const std::string& fullName);

  // When the function at `index` is the __index or __newindex of objects or class tables running for a
  // property (its key at 2), that property; `isStatic` says which. Else nullptr.
  static const Property* runningProperty(lua_State* L, int index, bool* isStatic);

 private:
  void buildMetatable(lua_State* L, ClassId cls);
  static void remember(std::vector<int>& refs, ClassId cls, lua_State* L);

  std::vector<int> metatables_;
  std::vector<int> classTables_;
  int cacheRef_ = LUA_NOREF;
};

}  // namespace luavm
