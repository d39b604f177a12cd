#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include <lua.h>

#include "platform/engine/Object.h"
#include "platform/luavm/OverloadSet.h"

namespace luavm {

// How objects of a class live in Lua.
enum class Storage : uint8_t {
  None,    // never an object in Lua (static classes, enumerations)
  Engine,  // engine objects: a handle resolved through the engine's slot table; Lua does not own them
  Shared,  // plain host objects over a std::shared_ptr that Lua co-owns
  Value,   // small value types copied into the userdata (vectors)
};

// Specialise to true for a type that Lua should hold by value (see Vectors.h).
template <class T>
struct IsValueType : std::false_type {};

template <class T>
constexpr Storage storageOf() {
  if constexpr (std::is_base_of_v<engine::Object, T>) return Storage::Engine;
  else if constexpr (IsValueType<T>::value) return Storage::Value;
  else if constexpr (std::is_class_v<T>) return Storage::Shared;
  else return Storage::None;
}

// A property: a getter and a setter, each a lua_CFunction reading self at 1 and (setter) the value at 3,
// which is where __index and __newindex find them.
struct Property {
  lua_CFunction get = nullptr;
  lua_CFunction set = nullptr;  // nullptr: read-only
  std::string name;
  std::string owner;  // class name, for messages
  std::string (*type)() = nullptr;  // the Lua-side type name, for the API reference
};

// A member name: functions (one or more overloads) or a property.
struct Member {
  std::unique_ptr<OverloadSet> functions;
  std::unique_ptr<Property> property;
};

struct Parent {
  ClassId id;
  void* (*up)(void*);    // derived* -> base*
  void* (*down)(void*);  // base* -> derived* (nullptr when the language cannot say)
  void* (*checkedDown)(void*);  // the same, nullptr when the object is not a derived* (polymorphic bases only)
};

using Constant = std::variant<lua_Integer, double, bool, std::string>;
using MemberMap = std::map<std::string, Member, std::less<>>;

// The description of one class, made once by luavm::Class<T> and turned into Lua tables by each
// environment on first use.
struct ClassInfo {
  ClassId id = 0;
  std::string name;  // full name under CS ("XUpdater", "CoroutineHelper.CoreCoroutines"); empty until described
  std::string typeName;  // the C++ type, for messages about classes that were never described
  Storage storage = Storage::None;
  const std::type_info* type = nullptr;
  std::vector<Parent> parents;
  MemberMap members;      // on instances
  MemberMap statics;      // on the class table
  MemberMap metamethods;  // "__add", "__eq", ... on instances (functions only)
  std::unique_ptr<OverloadSet> constructors;
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, lua_Integer>>>> enumerations;
  std::vector<std::pair<std::string, Constant>> constants;
  lua_CFunction gc = nullptr;  // destroys what the userdata holds
  // For the API reference: what the class is for, and notes on members whose use is easy to get wrong.
  std::string summary;
  std::map<std::string, std::string, std::less<>> notes;
  bool (*isInstance)(const engine::Object&) = nullptr;  // engine classes: whether an object is one

  const std::string& displayName() const;
};

}  // namespace luavm
