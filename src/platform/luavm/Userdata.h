#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#include <lauxlib.h>
#include <lua.h>

#include "platform/engine/Object.h"
#include "platform/luavm/ClassRegistry.h"
#include "platform/luavm/StateData.h"

namespace luavm {

// Every userdata the binding makes starts with this header; the magic tells it from any other userdata
// (io files) and says how the rest is laid out.
struct RecordHeader {
  uint32_t magic;
  ClassId classId;  // the class whose metatable the userdata has
};

inline constexpr uint32_t kEngineMagic = 0x454d564c;  // engine object: a handle, never owned by Lua
inline constexpr uint32_t kSharedMagic = 0x534d564c;  // plain host object co-owned through a shared_ptr
inline constexpr uint32_t kValueMagic = 0x564d564c;   // a value copied into the userdata

struct EngineRecord {
  RecordHeader header;
  engine::ObjectHandle handle;
};

struct SharedRecord {
  RecordHeader header;
  std::shared_ptr<void> owner;  // points at the object as its class `header.classId`; released by __gc
};

template <class T>
struct ValueRecord {
  RecordHeader header;
  T value;
};

namespace userdata {

// The header of a binding userdata at `index`, or nullptr for any other value.
inline const RecordHeader* header(lua_State* L, int index) {
  void* p = lua_touserdata(L, index);
  if (!p || lua_rawlen(L, index) < sizeof(RecordHeader)) return nullptr;
  auto* h = static_cast<const RecordHeader*>(p);
  return (h->magic == kEngineMagic || h->magic == kSharedMagic || h->magic == kValueMagic) ? h : nullptr;
}

// The engine record at `index`, of whatever class, or nullptr.
inline const EngineRecord* engineRecord(lua_State* L, int index) {
  void* p = lua_touserdata(L, index);
  if (!p || lua_rawlen(L, index) < sizeof(EngineRecord)) return nullptr;
  auto* r = static_cast<const EngineRecord*>(p);
  return r->header.magic == kEngineMagic ? r : nullptr;
}

// The engine record at `index` if it is one for class `want` (or a class derived from it).
inline const EngineRecord* engineRecord(lua_State* L, int index, ClassId want) {
  const EngineRecord* r = engineRecord(L, index);
  if (!r) return nullptr;
  if (r->header.classId == want || ClassRegistry::instance().isA(r->header.classId, want)) return r;
  const engine::Object* object = engine::Object::resolve(r->handle);
  return object && ClassRegistry::instance().isInstance(*object, want) ? r : nullptr;
}

// The plain host object at `index` as a pointer to class `want`, or nullptr.
inline void* sharedObject(lua_State* L, int index, ClassId want) {
  void* p = lua_touserdata(L, index);
  if (!p || lua_rawlen(L, index) < sizeof(SharedRecord)) return nullptr;
  auto* r = static_cast<SharedRecord*>(p);
  if (r->header.magic != kSharedMagic) return nullptr;
  if (r->header.classId == want) return r->owner.get();
  return ClassRegistry::instance().upcast(r->owner.get(), r->header.classId, want);
}

inline SharedRecord* sharedRecord(lua_State* L, int index) {
  void* p = lua_touserdata(L, index);
  if (!p || lua_rawlen(L, index) < sizeof(SharedRecord)) return nullptr;
  auto* r = static_cast<SharedRecord*>(p);
  return r->header.magic == kSharedMagic ? r : nullptr;
}

template <class T>
T* value(lua_State* L, int index) {
  void* p = lua_touserdata(L, index);
  if (!p || lua_rawlen(L, index) < sizeof(ValueRecord<T>)) return nullptr;
  auto* r = static_cast<ValueRecord<T>*>(p);
  return (r->header.magic == kValueMagic && r->header.classId == classIdOf<T>()) ? &r->value : nullptr;
}

// Argument errors in the words Lua uses for its own functions.
[[noreturn]] void typeError(lua_State* L, int index, ClassId expected);
[[noreturn]] void destroyedError(lua_State* L, int index);

// Pushes the metatable of a class (built for this environment on first use).
void pushMetatable(lua_State* L, ClassId cls);

// Continues pushEngine when the identity cache is at the top of the stack and holds nothing for `key`.
void pushEngineMiss(lua_State* L, engine::Object* object, ClassId staticClass, lua_Integer key);

// Pushes an engine object as its most-derived described class, nil when it is null or destroyed. The
// same object always gives the same userdata while Lua holds it.
inline void pushEngine(lua_State* L, engine::Object* object, ClassId staticClass) {
  if (!object || object->destroyed()) {
    lua_pushnil(L);
    return;
  }
  // Slot and generation together: a slot reused by a later object never finds this one's userdata.
  const engine::ObjectHandle handle = object->handle();
  const auto key = static_cast<lua_Integer>((static_cast<uint64_t>(handle.generation) << 32) | handle.slot);
  lua_rawgeti(L, LUA_REGISTRYINDEX, stateData(L).identityCache);
  if (lua_rawgeti(L, -1, key) == LUA_TUSERDATA) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  pushEngineMiss(L, object, staticClass, key);
}

// A plain host object on its way to Lua. `own` copies the owning pointer into a new userdata; it runs only
// when Lua does not hold the object yet.
struct SharedObject {
  const void* identity;               // the object's own address, the key of the identity cache
  void* object;                       // as class `cls`
  ClassId cls;
  const std::type_info* dynamicType;  // of the complete object, for polymorphic classes
  const void* source;
  void (*own)(const void* source, void* object, void* where);
};

// Continues pushShared when the identity cache and what it holds for the object (nil, or a userdata of
// another class) are at the top of the stack: reuses that userdata if it can serve as the class, else
// makes a new one co-owning the object (as its most-derived described class), remembered for next time.
void pushSharedMiss(lua_State* L, const SharedObject& object);

template <class T>
const void* identityOf(const T* object) {
  if constexpr (std::is_polymorphic_v<T>) return dynamic_cast<const void*>(object);
  else return object;
}

// Shares ownership with the host's pointer, pointing at `object` (the object as the userdata's class).
template <class T>
void ownShared(const void* source, void* object, void* where) {
  const auto& owner = *static_cast<const std::shared_ptr<T>*>(source);
  new (where) std::shared_ptr<void>(owner, object);
}

// Takes over the host's pointer instead of copying it (an object made for Lua: no reference count traffic).
template <class T>
void adoptShared(const void* source, void* object, void* where) {
  auto& owner = *static_cast<std::shared_ptr<T>*>(const_cast<void*>(source));
  new (where) std::shared_ptr<void>(std::move(owner), object);
}

// Pushes a plain host object: the userdata Lua already holds for it (so Lua can compare objects and key
// tables by them), or a new one that co-owns it.
template <class T, bool Adopt = false>
void pushShared(lua_State* L, const std::shared_ptr<T>& object) {
  using Bare = std::remove_cv_t<T>;
  if (!object) {
    lua_pushnil(L);
    return;
  }
  const void* identity = identityOf(object.get());
  const ClassId cls = classIdOf<Bare>();
  lua_rawgeti(L, LUA_REGISTRYINDEX, stateData(L).identityCache);
  if (lua_rawgetp(L, -1, identity) == LUA_TUSERDATA) {
    const auto* r = static_cast<const SharedRecord*>(lua_touserdata(L, -1));
    // The cache holds only live records of the binding (Lua clears weak values before finalizers run).
    if (r->header.classId == cls) {
      lua_remove(L, -2);
      return;
    }
  }
  const std::type_info* dynamicType = nullptr;
  if constexpr (std::is_polymorphic_v<Bare>) dynamicType = &typeid(*object);
  pushSharedMiss(L, SharedObject{identity, const_cast<Bare*>(object.get()), cls, dynamicType, &object,
                                 Adopt ? &adoptShared<T> : &ownShared<T>});
}

// The same for an object made for Lua: the userdata takes the host's pointer over.
template <class T>
void pushShared(lua_State* L, std::shared_ptr<T>&& object) {
  pushShared<T, true>(L, object);
}

template <class T>
void destroyValue(lua_State* L) {
  auto* r = static_cast<ValueRecord<T>*>(lua_touserdata(L, 1));
  if (r && r->header.magic == kValueMagic) {
    r->header.magic = 0;
    std::destroy_at(&r->value);
  }
}

void setValueDestructor(ClassId cls, lua_CFunction gc);

template <class T>
void pushValue(lua_State* L, const T& value) {
  const ClassId cls = classIdOf<T>();
  if constexpr (!std::is_trivially_destructible_v<T>) {
    static const bool once = (setValueDestructor(cls, [](lua_State* S) {
                                destroyValue<T>(S);
                                return 0;
                              }),
                              true);
    (void)once;
  }
  pushMetatable(L, cls);
  auto* r = static_cast<ValueRecord<T>*>(lua_newuserdatauv(L, sizeof(ValueRecord<T>), 0));
  r->header = {0, cls};
  new (&r->value) T(value);
  r->header.magic = kValueMagic;
  lua_insert(L, -2);
  lua_setmetatable(L, -2);
}

}  // namespace userdata
}  // namespace luavm
