/*
 * Binds the benchmark classes to Lua by hand and installs them as the global table Raw.
 * installRawApi creates the weak cache and the metatables first, since the push functions reach
 * both through registry references kept in globals; those references belong to the Lua state
 * installed last. An object goes out as a userdata that begins with a pointer to its class record,
 * and comes back through checkSelf, which compares that word before a method touches the object.
 * Shared objects are kept alive by their box, while a node is held by handle and resolved on each
 * call.
 */
#include "RawApi.h"

#include <lauxlib.h>

#include <limits>
#include <memory>
#include <new>
#include <string>

#include "BenchClasses.h"

namespace bench {
namespace {

int rawPending = LUA_NOREF;
int cacheRef = LUA_NOREF;

// Refuses values that would not survive the cast: lua_Integer is normally 64 bits wide, so
// 2147483648 raises an argument error instead of arriving as -2147483648.
int checkInt(lua_State* L, int index) {
  const lua_Integer v = luaL_checkinteger(L, index);
  luaL_argcheck(L, v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max(), index,
                "integer out of range");
  return static_cast<int>(v);
}

struct RawClass;

// Every userdata of the hand-written binding starts with its class, so the self check reads one word.
template <class T>
struct Box {
  const RawClass* cls;
  std::shared_ptr<T> object;
};

template <class T>
int boxGc(lua_State* L) {
  static_cast<Box<T>*>(lua_touserdata(L, 1))->~Box<T>();
  return 0;
}

// A class as the hand-written binding keeps it: its metatable behind a registry reference, pushed without
// looking the name up.
struct RawClass {
  const char* name;
  int ref = LUA_NOREF;
};

template <class T>
RawClass rawClass;

RawClass rawNode{"Raw.Node"};

// The self check of a method, the cheapest the C API allows: the userdata has the class's size and starts
// with the class's word (as the binding under test checks its record header). No registry lookup by
// name, nothing pushed.
void* checkSelf(lua_State* L, const RawClass& cls, size_t size) {
  // The order of the tests matters: a value that is no userdata gives null, and the size must
  // match before the first word is read, since a smaller block might not hold one. A light
  // userdata has raw length 0 and is refused there too. luaL_typeerror does not return.
  void* p = lua_touserdata(L, 1);
  if (!p || lua_rawlen(L, 1) != size || *static_cast<const RawClass* const*>(p) != &cls)
    luaL_typeerror(L, 1, cls.name);
  return p;
}

template <class T>
T& self(lua_State* L) {
  return *static_cast<Box<T>*>(checkSelf(L, rawClass<T>, sizeof(Box<T>)))->object;
}

// Pushes the userdata of a shared object, reusing the cached one.
template <class T>
void pushShared(lua_State* L, const std::shared_ptr<T>& object) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, cacheRef);
  // The cache is keyed by the object's address. That address cannot be reused while its entry is
  // live, because the cached box holds a shared_ptr to the object, and Lua drops the weak entry
  // before it runs the box's finalizer.
  if (lua_rawgetp(L, -1, object.get()) == LUA_TUSERDATA) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  auto* box = static_cast<Box<T>*>(lua_newuserdatauv(L, sizeof(Box<T>), 0));
  // Constructed before the metatable is attached, so __gc cannot run on raw memory.
  new (box) Box<T>{&rawClass<T>, object};
  lua_rawgeti(L, LUA_REGISTRYINDEX, rawClass<T>.ref);
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  lua_rawsetp(L, -3, object.get());
  lua_remove(L, -2);
}

// Creates the metatable of `cls` (left on the stack) and remembers it.
void newMetatable(lua_State* L, RawClass& cls) {
  luaL_newmetatable(L, cls.name);
  lua_pushvalue(L, -1);
  cls.ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

struct NodeBox {
  const RawClass* cls;
  engine::ObjectHandle handle;
};

void pushNode(lua_State* L, Node* node) {
  const engine::ObjectHandle h = node->handle();
  // Packs both halves of the handle into one integer: generation 2 and slot 5 give 2 * 4294967296
  // + 5 = 8589934597. Another generation of the same slot gets another key and so another
  // userdata.
  const auto key = static_cast<lua_Integer>((static_cast<uint64_t>(h.generation) << 32) | h.slot);
  lua_rawgeti(L, LUA_REGISTRYINDEX, cacheRef);
  if (lua_rawgeti(L, -1, key) == LUA_TUSERDATA) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  auto* box = static_cast<NodeBox*>(lua_newuserdatauv(L, sizeof(NodeBox), 0));
  box->cls = &rawNode;
  box->handle = h;
  lua_rawgeti(L, LUA_REGISTRYINDEX, rawNode.ref);
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  lua_rawseti(L, -3, key);
  lua_remove(L, -2);
}

int add(lua_State* L) {
  lua_pushinteger(L, bench::add(checkInt(L, 1), checkInt(L, 2)));
  return 1;
}

int calculatorGet(lua_State* L) {
  lua_pushinteger(L, self<Calculator>(L).get());
  return 1;
}

int gaugeGet(lua_State* L) {
  lua_pushinteger(L, self<Gauge>(L).get());
  return 1;
}

int gaugeValueGet(lua_State* L) {
  lua_pushinteger(L, self<Gauge>(L).value);
  return 1;
}

int gaugeValueSet(lua_State* L) {
  self<Gauge>(L).value = checkInt(L, 3);
  return 0;
}

struct RawProperty {
  lua_CFunction get;
  lua_CFunction set;
};
const RawProperty gaugeValue{gaugeValueGet, gaugeValueSet};

// Serves methods and properties from one table, held as upvalue 1. A light userdata there marks a
// property, whose getter runs on the same stack and still finds the object at index 1. Other
// values are returned as they are, so an unknown name gives nil.
int gaugeIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
    return static_cast<const RawProperty*>(lua_touserdata(L, -1))->get(L);
  }
  return 1;
}

// The setter finds the assigned value at index 3, where __newindex received it. A method name such
// as "get" maps to a function, so assigning to it ends in the error, as an unknown name does.
int gaugeNewIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
    const auto* p = static_cast<const RawProperty*>(lua_touserdata(L, -1));
    return p->set(L);
  }
  return luaL_error(L, "Gauge has no property '%s'", lua_tostring(L, 2));
}

int pick(lua_State* L) {
  Picker& p = self<Picker>(L);
  // Chooses by the value's actual type, without Lua's coercions: 3 takes the integer overload, 3.0
  // the double one and "3" the string one.
  switch (lua_type(L, 2)) {
    case LUA_TNUMBER:
      if (lua_isinteger(L, 2)) lua_pushinteger(L, p.pick(checkInt(L, 2)));
      else lua_pushinteger(L, p.pick(static_cast<double>(lua_tonumber(L, 2))));
      return 1;
    case LUA_TSTRING: {
      size_t size = 0;
      const char* text = lua_tolstring(L, 2, &size);
      lua_pushinteger(L, p.pick(std::string(text, size)));
      return 1;
    }
    default: return luaL_error(L, "no overload of 'Picker.pick' takes (%s)", luaL_typename(L, 2));
  }
}

int nodeGet(lua_State* L) {
  auto* box = static_cast<NodeBox*>(checkSelf(L, rawNode, sizeof(NodeBox)));
  const auto* node = static_cast<const Node*>(engine::Object::resolve(box->handle));
  if (!node) luaL_argerror(L, 1, "object was destroyed");
  lua_pushinteger(L, node->get());
  return 1;
}

int calculator(lua_State* L) {
  pushShared(L, Shared::calculator());
  return 1;
}
int gauge(lua_State* L) {
  pushShared(L, Shared::gauge());
  return 1;
}
int picker(lua_State* L) {
  pushShared(L, Shared::picker());
  return 1;
}
int node(lua_State* L) {
  pushNode(L, Shared::node().get());
  return 1;
}
int newCalculator(lua_State* L) {
  pushShared(L, std::make_shared<Calculator>());
  return 1;
}

int wait(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  // A function stored earlier and not yet taken is released first, or its registry slot would stay
  // occupied.
  if (rawPending != LUA_NOREF) luaL_unref(L, LUA_REGISTRYINDEX, rawPending);
  lua_pushvalue(L, 1);
  rawPending = luaL_ref(L, LUA_REGISTRYINDEX);
  return 0;
}

template <class T>
void newClass(lua_State* L, const char* name, const luaL_Reg* methods) {
  rawClass<T>.name = name;
  newMetatable(L, rawClass<T>);
  lua_newtable(L);
  luaL_setfuncs(L, methods, 0);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, &boxGc<T>);
  lua_setfield(L, -2, "__gc");
  lua_pop(L, 1);
}

}  // namespace

void installRawApi(lua_State* L) {
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  cacheRef = luaL_ref(L, LUA_REGISTRYINDEX);

  const luaL_Reg calculatorMethods[] = {{"get", calculatorGet}, {nullptr, nullptr}};
  newClass<Calculator>(L, "Raw.Calculator", calculatorMethods);
  const luaL_Reg pickerMethods[] = {{"pick", pick}, {nullptr, nullptr}};
  newClass<Picker>(L, "Raw.Picker", pickerMethods);

  rawClass<Gauge>.name = "Raw.Gauge";
  newMetatable(L, rawClass<Gauge>);
  lua_newtable(L);
  lua_pushcfunction(L, gaugeGet);
  lua_setfield(L, -2, "get");
  lua_pushlightuserdata(L, const_cast<RawProperty*>(&gaugeValue));
  lua_setfield(L, -2, "value");
  lua_pushvalue(L, -1);
  // Both closures share the members table: the copy becomes the upvalue of __index, the original
  // that of __newindex.
  lua_pushcclosure(L, gaugeIndex, 1);
  lua_setfield(L, -3, "__index");
  lua_pushcclosure(L, gaugeNewIndex, 1);
  lua_setfield(L, -2, "__newindex");
  lua_pushcfunction(L, &boxGc<Gauge>);
  lua_setfield(L, -2, "__gc");
  lua_pop(L, 1);

  newMetatable(L, rawNode);
  lua_newtable(L);
  lua_pushcfunction(L, nodeGet);
  lua_setfield(L, -2, "get");
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);

  lua_newtable(L);  // Raw
  const luaL_Reg statics[] = {{"Add", add},       {"calculator", calculator}, {"gauge", gauge},
                              {"picker", picker}, {"node", node},             {"Wait", wait},
                              {nullptr, nullptr}};
  luaL_newlib(L, statics);
  lua_setfield(L, -2, "Bench");
  lua_newtable(L);  // Raw.Calculator, called to construct
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, [](lua_State* S) {
    lua_remove(S, 1);
    return newCalculator(S);
  });
  lua_setfield(L, -2, "__call");
  lua_setmetatable(L, -2);
  lua_setfield(L, -2, "Calculator");
  lua_setglobal(L, "Raw");
}

// Hands the reference over: with the slot cleared, the next Wait does not release it, so the
// caller has to unref it.
int takeRawPending() {
  const int ref = rawPending;
  rawPending = LUA_NOREF;
  return ref;
}

}  // namespace bench
