#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/EnumNames.h"
#include "platform/luavm/ClassRegistry.h"
#include "platform/luavm/OverloadSet.h"
#include "platform/luavm/Trampoline.h"

namespace luavm {

// Describes a host class for Lua, once per process and before an environment first uses it:
//
//   luavm::Class<UpdaterHander>("UpdaterHander")
//       .constructor<>()
//       .method<&UpdaterHander::ComfirmState>("ComfirmState")
//       .property<&UpdaterHander::onUpdateStageChanged>("onUpdateStageChanged")
//       .function<&UpdaterHander::Create>("Create")
//       .enumeration("UpdateStage", kUpdateStageNames);
//
// Lua reaches it as CS.UpdaterHander: static functions, static properties, enumerations and constants on
// the class table; CS.UpdaterHander(...) constructs; methods and properties on objects. A name bound
// twice with different C++ functions becomes an overload set; the same function twice is kept once, so
// describing again is harmless. Members of a derived class hide the base's members of the same name.
//
// F may be a member function or a free function (a function with linkage: the compiler does not take
// lambdas as template arguments); a free function bound as a method takes the object first (T&,
// const T&, T* or std::shared_ptr<T>).
template <class T>
class Class {
 public:
  explicit Class(const std::string& name) : info_(ClassRegistry::instance().info(classIdOf<T>())) {
    ClassRegistry::instance().name(info_.id, name);
  }

  template <auto F>
  Class& method(const std::string& name) {
    checkMember<F>();
    functions(info_.members, name, 1, true).add(detail::overloadOf<F, 1, T>());
    return *this;
  }

  // A function on the class table, called as CS.Name.f(...).
  template <auto F>
  Class& function(const std::string& name) {
    static_assert(!std::is_member_pointer_v<decltype(F)>, "static functions are free functions");
    functions(info_.statics, name, 1).add(detail::overloadOf<F, 1>());
    return *this;
  }

  // A metamethod of the objects ("__add", "__eq", "__tostring", ...), overloadable like a method.
  template <auto F>
  Class& metamethod(const std::string& name) {
    checkMember<F>();
    functions(info_.metamethods, name, 1).add(detail::overloadOf<F, 1, T>());
    return *this;
  }

  // Get: a data member (read-write unless const), or a getter; Set: a setter, or nothing (read-only).
  template <auto Get, auto Set = nullptr>
  Class& property(const std::string& name) {
    checkMember<Get>();
    if constexpr (!std::is_same_v<decltype(Set), std::nullptr_t>) checkMember<Set>();
    auto [get, set] = detail::propertyFunctions<T, Get, Set>();
    addProperty(info_.members, name, get, set, detail::propertyLabel<T, Get>());
    return *this;
  }

  // Get: a static variable (read-write unless const), or a getter function; Set: a setter function.
  template <auto Get, auto Set = nullptr>
  Class& staticProperty(const std::string& name) {
    static_assert(!std::is_member_pointer_v<decltype(Get)>, "static properties are variables or free functions");
    auto [get, set] = detail::propertyFunctions<T, Get, Set>();
    addProperty(info_.statics, name, get, set, detail::propertyLabel<T, Get>());
    return *this;
  }

  // CS.Name(args...) makes a new object: a value for value types, else a std::shared_ptr<T> that Lua co-owns.
  template <class... A>
  Class& constructor() {
    static_assert(storageOf<T>() != Storage::Engine, "engine objects are made by a factory");
    constructors().add(detail::overloadOf<&construct<A...>, 2>());
    return *this;
  }

  // CS.Name(args...) calls F and returns what it returns.
  template <auto F>
  Class& factory() {
    constructors().add(detail::overloadOf<F, 2>());
    return *this;
  }

  // Declares a base class: its members are copied into this class's tables, and objects of this class pass
  // where the base is expected.
  template <class B>
  Class& base() {
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "not a base class");
    const ClassId id = classIdOf<B>();
    for (const Parent& p : info_.parents) {
      if (p.id == id) return *this;
    }
    info_.parents.push_back({id, &upcast<B>, downcastFunction<B>(), checkedDowncastFunction<B>()});
    ClassRegistry::instance().changed();
    return *this;
  }

  // A table of integers on the class table, CS.Name.enumName.Member, from the names kept beside the
  // enumeration (engine::enumNames), which the document readers use too.
  template <class E, size_t N>
  Class& enumeration(const std::string& name, const engine::EnumNames<E, N>& names) {
    std::vector<std::pair<std::string, lua_Integer>> entries;
    for (const auto& entry : names) entries.emplace_back(entry.name, static_cast<lua_Integer>(entry.value));
    for (auto& e : info_.enumerations) {
      if (e.first == name) {
        e.second = std::move(entries);
        return *this;
      }
    }
    info_.enumerations.emplace_back(name, std::move(entries));
    return *this;
  }

  // Every value of an enumeration's table as a constant on the class table: CS.Name.Member.
  template <class E, size_t N>
  Class& constants(const engine::EnumNames<E, N>& names) {
    for (const auto& entry : names) constant(entry.name, entry.value);
    return *this;
  }

  // A fixed value on the class table (an integer, number, boolean or text; an enumerator as its integer).
  template <class V>
  Class& constant(const std::string& name, V value) {
    Constant c;
    if constexpr (std::is_enum_v<V> || std::is_integral_v<V>) {
      if constexpr (std::is_same_v<V, bool>) c = value;
      else c = static_cast<lua_Integer>(value);
    } else if constexpr (std::is_floating_point_v<V>) {
      c = static_cast<double>(value);
    } else {
      c = std::string(value);
    }
    for (auto& entry : info_.constants) {
      if (entry.first == name) {
        entry.second = std::move(c);
        return *this;
      }
    }
    info_.constants.emplace_back(name, std::move(c));
    return *this;
  }

 private:
  template <class... A>
  static auto construct(A... args) {
    if constexpr (storageOf<T>() == Storage::Value) return T(std::forward<A>(args)...);
    else return std::make_shared<T>(std::forward<A>(args)...);
  }

  template <class B>
  static void* upcast(void* p) {
    return static_cast<B*>(static_cast<T*>(p));
  }

  template <class B>
  static constexpr void* (*downcastFunction())(void*) {
    if constexpr (requires(B* b) { static_cast<T*>(b); }) {
      return [](void* p) -> void* { return static_cast<T*>(static_cast<B*>(p)); };
    } else if constexpr (std::is_polymorphic_v<B>) {
      return [](void* p) -> void* { return dynamic_cast<T*>(static_cast<B*>(p)); };
    } else {
      return nullptr;
    }
  }

  template <class B>
  static constexpr void* (*checkedDowncastFunction())(void*) {
    if constexpr (std::is_polymorphic_v<B>) {
      return [](void* p) -> void* { return dynamic_cast<T*>(static_cast<B*>(p)); };
    } else {
      return nullptr;
    }
  }

  template <class G>
  struct MemberClassOf;
  template <class R, class C>
  struct MemberClassOf<R C::*> {
    using type = C;
  };

  template <auto F>
  static constexpr void checkMember() {
    using G = decltype(F);
    if constexpr (std::is_member_pointer_v<G>) {
      static_assert(std::is_base_of_v<typename MemberClassOf<G>::type, T>, "the member belongs to another class");
    }
  }

  OverloadSet& functions(MemberMap& map, const std::string& name, int firstArg, bool method = false) {
    Member& m = map[name];
    m.property.reset();
    if (!m.functions) m.functions = std::make_unique<OverloadSet>(info_.name + "." + name, firstArg, method);
    return *m.functions;
  }

  OverloadSet& constructors() {
    if (!info_.constructors) info_.constructors = std::make_unique<OverloadSet>(info_.name, 2);
    return *info_.constructors;
  }

  void addProperty(MemberMap& map, const std::string& name, lua_CFunction get, lua_CFunction set,
                   std::string (*type)()) {
    Member& m = map[name];
    m.functions.reset();
    m.property = std::make_unique<Property>(Property{get, set, name, info_.name, type});
  }

  ClassInfo& info_;
};

}  // namespace luavm
