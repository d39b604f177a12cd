#include "platform/luavm/Userdata.h"

#include "platform/luavm/ClassTables.h"
#include "platform/luavm/Errors.h"

namespace luavm::userdata {

void typeError(lua_State* L, int index, ClassId expected) {
  luavm::typeError(L, index, ClassRegistry::instance().info(expected).displayName().c_str());
  __builtin_unreachable();
}

void destroyedError(lua_State* L, int index) {
  luavm::argError(L, index, "object was destroyed");
  __builtin_unreachable();
}

void pushMetatable(lua_State* L, ClassId cls) { ClassTables::of(L).pushMetatable(L, cls); }

void pushEngineMiss(lua_State* L, engine::Object* object, ClassId staticClass, lua_Integer key) {
  ClassTables& tables = ClassTables::of(L);
  const ClassId cls = ClassRegistry::instance().boundClassOf(*object, staticClass);
  tables.pushMetatable(L, cls);
  auto* r = static_cast<EngineRecord*>(lua_newuserdatauv(L, sizeof(EngineRecord), 0));
  r->header = {kEngineMagic, cls};
  r->handle = object->handle();
  lua_insert(L, -2);
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  lua_rawseti(L, -3, key);
  lua_remove(L, -2);
}

void pushSharedMiss(lua_State* L, const SharedObject& shared) {
  const ClassRegistry& registry = ClassRegistry::instance();
  const int cached = lua_type(L, -1);
  if (cached == LUA_TUSERDATA) {
    const auto* r = static_cast<const SharedRecord*>(lua_touserdata(L, -1));
    if (r->header.magic == kSharedMagic && registry.isA(r->header.classId, shared.cls)) {
      lua_remove(L, -2);
      return;
    }
  }
  lua_pop(L, 1);

  ClassId cls = shared.cls;
  void* object = shared.object;
  // Give Lua the object's most derived described class, so its members are visible.
  if (shared.dynamicType) cls = ClassRegistry::instance().boundSharedClass(object, cls, *shared.dynamicType);
  // Everything that can fail comes before the userdata owns the object, so nothing leaks half made.
  ClassTables::of(L).pushMetatable(L, cls);
  auto* r = static_cast<SharedRecord*>(lua_newuserdatauv(L, sizeof(SharedRecord), 0));
  r->header = {kSharedMagic, cls};
  shared.own(shared.source, object, &r->owner);
  lua_insert(L, -2);
  lua_setmetatable(L, -2);
  // A key already taken by another live userdata (an aliased sub-object) keeps its userdata.
  if (cached == LUA_TNIL) {
    lua_pushvalue(L, -1);
    lua_rawsetp(L, -3, shared.identity);
  }
  lua_remove(L, -2);
}

void setValueDestructor(ClassId cls, lua_CFunction gc) { ClassRegistry::instance().info(cls).gc = gc; }

}  // namespace luavm::userdata
