/*
 * Turns class descriptions into the Lua tables and metatables through which scripts use them.
 * Looking up a name under CS runs an __index function that builds the class or namespace table on
 * first use and stores it in the parent, so later lookups find it without a call. In the tables
 * that the index functions consult, functions are ordinary values while a property is a light
 * userdata pointing at its Property; that type difference is how a getter or setter is recognised.
 * Finished class tables and metatables are kept in the Lua registry, indexed by class id.
 */
#include "platform/luavm/ClassTables.h"

#include <lauxlib.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "platform/luavm/Env.h"
#include "platform/luavm/Userdata.h"

namespace luavm {
namespace {

using Merged = std::map<std::string_view, const Member*>;

// The members of a class with those of its bases: bases first, so the class's own names win.
void collect(const ClassInfo& cls, MemberMap ClassInfo::*which, Merged& out) {
  // With several bases a later one overrides an earlier one: if A and then B are declared and both
  // have "f", B's is kept.
  for (const Parent& p : cls.parents) collect(ClassRegistry::instance().info(p.id), which, out);
  // The keys are views of names held in the registry's maps, so the result must not outlive a
  // change to them.
  for (const auto& [name, member] : cls.*which) out[name] = &member;
}

// The tables hold bare pointers, so a Property has to stay alive for as long as a table refers to
// it.
const Property* propertyAt(lua_State* L, int index) {
  return static_cast<const Property*>(lua_touserdata(L, index));
}

// __index of objects whose class has properties; upvalue 1 is the member table.
int instanceIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  // The raw lookup replaces the copied key, leaving the object at 1 where the getter expects it. A
  // miss leaves nil on top, which is then returned.
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) return propertyAt(L, -1)->get(L);
  return 1;
}

// __newindex of objects; upvalue 1 is the member table, upvalue 2 the class name.
int instanceNewIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  // The pointer lands at 4, above object, key and value, so the setter still finds its value at 3.
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
    const Property* p = propertyAt(L, -1);
    if (p->set) return p->set(L);
    return luaL_error(L, "property '%s' of %s is read-only", p->name.c_str(), p->owner.c_str());
  }
  // Method names end up here too, so a method cannot be replaced through an object. luaL_tolstring
  // makes a key of any type printable.
  return luaL_error(L, "%s has no property '%s'", lua_tostring(L, lua_upvalueindex(2)), luaL_tolstring(L, 2, nullptr));
}

// __index of class tables; upvalue 1 is the static property table, upvalue 2 the class's full name.
// Misses look for a nested class or namespace ("CoroutineHelper.CoreCoroutines") and keep what they find.
int staticIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) return propertyAt(L, -1)->get(L);
  if (lua_type(L, 2) != LUA_TSTRING) return 1;
  // For CS.CoroutineHelper.CoreCoroutines the upvalue "CoroutineHelper" and the key are joined
  // with a point to form the full name.
  std::string nested = lua_tostring(L, lua_upvalueindex(2));
  nested += '.';
  nested += lua_tostring(L, 2);
  ClassTables::pushQualified(L, nested);
  if (!lua_isnil(L, -1)) {
    // A raw set is required, as an ordinary one would reach staticNewIndex and raise an error. Nil
    // is not stored, so a name that is described later can still be found.
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -2);
    lua_rawset(L, 1);
  }
  return 1;
}

// Lua calls __newindex only for keys absent from the table. Static properties are kept out of the
// class table for that reason, so each assignment to one comes through here.
int staticNewIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
    const Property* p = propertyAt(L, -1);
    if (p->set) return p->set(L);
    return luaL_error(L, "static property '%s' of %s is read-only", p->name.c_str(), p->owner.c_str());
  }
  return luaL_error(L, "%s has no static property '%s'", lua_tostring(L, lua_upvalueindex(2)),
                    luaL_tolstring(L, 2, nullptr));
}

// __index of CS and of namespace tables; upvalue 1 is the prefix of full names ("" for CS).
int namespaceIndex(lua_State* L) {
  if (lua_type(L, 2) != LUA_TSTRING) return 0;
  std::string fullName = lua_tostring(L, lua_upvalueindex(1));
  fullName += lua_tostring(L, 2);
  ClassTables::pushQualified(L, fullName);
  if (!lua_isnil(L, -1)) {
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -2);
    lua_rawset(L, 1);
  }
  return 1;
}

// A non-empty prefix must already end in a point, since namespaceIndex appends the key directly:
// "Config." and "Item" give "Config.Item".
void pushNamespace(lua_State* L, const std::string& prefix) {
  lua_newtable(L);
  lua_createtable(L, 0, 2);
  lua_pushlstring(L, prefix.data(), prefix.size());
  lua_pushcclosure(L, namespaceIndex, 1);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
}

int sharedGc(lua_State* L) {
  if (SharedRecord* r = userdata::sharedRecord(L, 1)) {
    // The mark is cleared before the owner is destroyed, so code run by that destructor no longer
    // sees a live record. Only the destructor runs here; Lua frees the userdata's memory itself.
    r->header.magic = 0;
    std::destroy_at(&r->owner);
  }
  return 0;
}

int recordToString(lua_State* L) {
  const RecordHeader* h = userdata::header(L, 1);
  if (!h) {
    lua_pushfstring(L, "userdata: %p", lua_topointer(L, 1));
    return 1;
  }
  const std::string& cls = ClassRegistry::instance().info(h->classId).displayName();
  if (h->magic == kEngineMagic) {
    const auto* r = reinterpret_cast<const EngineRecord*>(h);
    // The handle is resolved on each call, so an object destroyed since the userdata was made
    // prints as "null" instead of being dereferenced.
    engine::Object* object = engine::Object::resolve(r->handle);
    if (!object) lua_pushliteral(L, "null");
    else lua_pushfstring(L, "%s (%s)", object->name().c_str(), cls.c_str());
    return 1;
  }
  lua_pushfstring(L, "%s: %p", cls.c_str(), lua_topointer(L, 1));
  return 1;
}

// IsNull(v): nil, or an engine object that was destroyed.
int isNull(lua_State* L) {
  if (lua_isnoneornil(L, 1)) {
    lua_pushboolean(L, 1);
    return 1;
  }
  const RecordHeader* h = userdata::header(L, 1);
  bool null = false;
  if (h && h->magic == kEngineMagic) {
    null = engine::Object::resolve(reinterpret_cast<const EngineRecord*>(h)->handle) == nullptr;
  }
  lua_pushboolean(L, null);
  return 1;
}

void pushConstant(lua_State* L, const Constant& c) {
  std::visit(
      [L](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, lua_Integer>) lua_pushinteger(L, v);
        else if constexpr (std::is_same_v<V, double>) lua_pushnumber(L, v);
        else if constexpr (std::is_same_v<V, bool>) lua_pushboolean(L, v);
        else lua_pushlstring(L, v.data(), v.size());
      },
      c);
}

}  // namespace

ClassTables::ClassTables(lua_State* L) {
  lua_newtable(L);
  // Weak values: being listed in this cache does not keep a value from being collected.
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  cacheRef_ = luaL_ref(L, LUA_REGISTRYINDEX);

  pushNamespace(L, "");
  lua_setglobal(L, "CS");
  lua_pushcfunction(L, isNull);
  lua_setglobal(L, "IsNull");
}

// Expects the finished table on top of the stack and leaves it there, since luaL_ref pops only the
// copy. Growing to the registry's size covers classes registered since the last call: with 3
// slots, class 5 and a registry of 8, slots 3 to 7 are added as LUA_NOREF, meaning not built yet.
void ClassTables::remember(std::vector<int>& refs, ClassId cls, lua_State* L) {
  if (refs.size() <= cls) refs.resize(ClassRegistry::instance().size(), LUA_NOREF);
  lua_pushvalue(L, -1);
  refs[cls] = luaL_ref(L, LUA_REGISTRYINDEX);
}

// Leaves the new metatable on the stack. The members are merged once, at this point, so names
// described afterwards do not appear in it.
void ClassTables::buildMetatable(lua_State* L, ClassId cls) {
  const ClassInfo& info = ClassRegistry::instance().info(cls);

  Merged members;
  collect(info, &ClassInfo::members, members);
  lua_createtable(L, 0, static_cast<int>(members.size()));
  bool hasProperties = false;
  for (const auto& [name, member] : members) {
    if (member->functions) {
      member->functions->push(L);
    } else {
      lua_pushlightuserdata(L, member->property.get());
      hasProperties = true;
    }
    lua_setfield(L, -2, std::string(name).c_str());
  }
  const int memberTable = lua_gettop(L);
  // A class that describes its own IsNull, directly or through a base, keeps it.
  if (info.storage == Storage::Engine && members.find("IsNull") == members.end()) {
    // o:IsNull() as well as IsNull(o): it must not resolve its object, which may be gone.
    lua_pushcfunction(L, isNull);
    lua_setfield(L, memberTable, "IsNull");
  }

  lua_newtable(L);
  lua_pushstring(L, info.displayName().c_str());
  lua_setfield(L, -2, "__name");
  // Without properties the member table itself can serve as __index, which spares a C call on each
  // method lookup.
  if (hasProperties) {
    lua_pushvalue(L, memberTable);
    lua_pushcclosure(L, instanceIndex, 1);
  } else {
    lua_pushvalue(L, memberTable);
  }
  lua_setfield(L, -2, "__index");
  lua_pushvalue(L, memberTable);
  lua_pushstring(L, info.displayName().c_str());
  lua_pushcclosure(L, instanceNewIndex, 2);
  lua_setfield(L, -2, "__newindex");
  lua_pushcfunction(L, recordToString);
  lua_setfield(L, -2, "__tostring");
  if (info.storage == Storage::Shared) {
    lua_pushcfunction(L, sharedGc);
    lua_setfield(L, -2, "__gc");
  } else if (info.gc) {
    lua_pushcfunction(L, info.gc);
    lua_setfield(L, -2, "__gc");
  }
  // Set after the defaults, so a described "__tostring", own or inherited, replaces
  // recordToString.
  Merged metamethods;
  collect(info, &ClassInfo::metamethods, metamethods);
  for (const auto& [name, member] : metamethods) {
    member->functions->push(L);
    lua_setfield(L, -2, std::string(name).c_str());
  }

  // Only the stack slot goes away; the metatable or its closures still hold the member table.
  lua_remove(L, memberTable);
  remember(metatables_, cls, L);
}

void ClassTables::pushClassTable(lua_State* L, ClassId cls) {
  if (cls < classTables_.size() && classTables_[cls] != LUA_NOREF) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, classTables_[cls]);
    return;
  }
  const ClassInfo& info = ClassRegistry::instance().info(cls);
  lua_newtable(L);
  const int classTable = lua_gettop(L);
  lua_newtable(L);
  const int staticProperties = lua_gettop(L);
  // Takes the class's own statics only; unlike instance members, those of its bases are not merged
  // in.
  for (const auto& [name, member] : info.statics) {
    if (member.functions) {
      member.functions->push(L);
      lua_setfield(L, classTable, name.c_str());
    } else {
      lua_pushlightuserdata(L, member.property.get());
      lua_setfield(L, staticProperties, name.c_str());
    }
  }
  for (const auto& [name, values] : info.enumerations) {
    lua_createtable(L, 0, static_cast<int>(values.size()));
    for (const auto& [key, value] : values) {
      lua_pushinteger(L, value);
      lua_setfield(L, -2, key.c_str());
    }
    lua_setfield(L, classTable, name.c_str());
  }
  for (const auto& [name, value] : info.constants) {
    pushConstant(L, value);
    lua_setfield(L, classTable, name.c_str());
  }

  lua_createtable(L, 0, 4);
  lua_pushstring(L, info.name.c_str());
  lua_setfield(L, -2, "__name");
  lua_pushvalue(L, staticProperties);
  lua_pushstring(L, info.name.c_str());
  lua_pushcclosure(L, staticIndex, 2);
  lua_setfield(L, -2, "__index");
  lua_pushvalue(L, staticProperties);
  lua_pushstring(L, info.name.c_str());
  lua_pushcclosure(L, staticNewIndex, 2);
  lua_setfield(L, -2, "__newindex");
  // Lua passes the called table itself as the first argument of __call, which is why constructor
  // overloads read their arguments from 2.
  if (info.constructors) {
    info.constructors->push(L);
    lua_setfield(L, -2, "__call");
  }
  lua_setmetatable(L, classTable);
  // Drops the static property table from the stack; the two closures keep it alive as their
  // upvalue.
  lua_settop(L, classTable);
  remember(classTables_, cls, L);
}

// Tells which property an accessor call is about, given the function at `index` and that call's
// key still at stack position 2. Returns nullptr for any other function, for a key that is not a
// string and for a name that is no property.
const Property* ClassTables::runningProperty(lua_State* L, int index, bool* isStatic) {
  const lua_CFunction f = lua_tocfunction(L, index);
  const bool instance = f == instanceIndex || f == instanceNewIndex;
  if (!instance && f != staticIndex && f != staticNewIndex) return nullptr;
  if (lua_type(L, 2) != LUA_TSTRING || !lua_getupvalue(L, index, 1)) return nullptr;
  lua_pushvalue(L, 2);
  const Property* p = lua_rawget(L, -2) == LUA_TLIGHTUSERDATA ? propertyAt(L, -1) : nullptr;
  // Removes the upvalue table and the lookup result, leaving the stack as it was found.
  lua_pop(L, 2);
  *isStatic = !instance;
  return p;
}

// Pushes exactly one value in each case. A class is preferred over a namespace of the same name;
// its nested names are then resolved by staticIndex.
void ClassTables::pushQualified(lua_State* L, const std::string& fullName) {
  const ClassRegistry& registry = ClassRegistry::instance();
  if (const ClassInfo* cls = registry.find(fullName)) {
    of(L).pushClassTable(L, cls->id);
  } else if (registry.isNamespace(fullName)) {
    pushNamespace(L, fullName + ".");
  } else {
    lua_pushnil(L);
  }
}

}  // namespace luavm
