#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include <lua.h>

#include "platform/luavm/ClassInfo.h"

namespace luavm {

// Every class the binding knows, by id (the index kept in userdata), by full name and by C++ type.
// Main thread only, like everything that touches Lua.
class ClassRegistry {
 public:
  static ClassRegistry& instance();

  ClassId idFor(const std::type_info& type, Storage storage, bool (*isInstance)(const engine::Object&) = nullptr);
  ClassInfo& info(ClassId id) { return *classes_[id]; }
  size_t size() const { return classes_.size(); }

  // Gives a class its full name; false (and an error line) when another class already has the name.
  bool name(ClassId id, const std::string& fullName);
  const ClassInfo* find(std::string_view fullName) const;
  ClassInfo* find(std::string_view fullName) {
    return const_cast<ClassInfo*>(static_cast<const ClassRegistry*>(this)->find(fullName));
  }
  // Whether some class name starts with `prefix` followed by a point (a namespace such as "Config").
  bool isNamespace(std::string_view prefix) const;
  // The class registered for an object's most-derived C++ type, or 0.
  ClassId classOf(const std::type_info& type) const;
  // The most derived described class that an engine object is an instance of, or `atLeast` (its static
  // class) when that one is closer. Found once per C++ type.
  ClassId boundClassOf(const engine::Object& object, ClassId atLeast);
  // Whether an engine object is an instance of class `cls` in C++ terms (for classes described without
  // all their bases).
  bool isInstance(const engine::Object& object, ClassId cls) const {
    bool (*test)(const engine::Object&) = classes_[cls]->isInstance;
    return test && test(object);
  }
  // The same for a plain host object of polymorphic class `cls` whose complete type is `dynamicType`:
  // its most derived described class (through the declared bases), with `object` moved to point at it.
  ClassId boundSharedClass(void*& object, ClassId cls, const std::type_info& dynamicType);
  // A class was described or given a base: what the two above found may have changed.
  void changed() {
    boundByType_.clear();
    boundSharedByType_.clear();
  }

  bool isA(ClassId cls, ClassId base) const;
  // Pointer conversions along the registered bases; nullptr when the classes are not related.
  void* upcast(void* object, ClassId from, ClassId to) const;
  void* downcast(void* object, ClassId from, ClassId to) const;
  // The same, checking at each step that the object is of the derived class; nullptr when it is not.
  void* checkedDowncast(void* object, ClassId from, ClassId to) const;

 private:
  ClassRegistry();
  bool pathUp(ClassId from, ClassId to, std::vector<const Parent*>& path) const;

  std::vector<std::unique_ptr<ClassInfo>> classes_;  // index 0 unused: no class has id 0
  std::unordered_map<std::type_index, ClassId> byType_;
  std::map<std::string, ClassId, std::less<>> byName_;
  std::unordered_map<std::type_index, ClassId> boundByType_;  // most derived described class, 0: none
  std::map<std::pair<std::type_index, ClassId>, ClassId> boundSharedByType_;
};

namespace detail {

template <class T>
bool isInstanceOf(const engine::Object& object) {
  if constexpr (std::is_same_v<T, engine::Object>) return true;
  else return dynamic_cast<const T*>(&object) != nullptr;
}

template <class T>
constexpr bool (*instanceTest())(const engine::Object&) {
  if constexpr (storageOf<T>() == Storage::Engine) return &isInstanceOf<T>;
  else return nullptr;
}

}  // namespace detail

// Inlined: it sits on the path of every conversion of an object.
template <class T>
[[gnu::always_inline]] inline ClassId classIdOf() {
  using Bare = std::remove_cv_t<T>;
  static const ClassId id =
      ClassRegistry::instance().idFor(typeid(Bare), storageOf<Bare>(), detail::instanceTest<Bare>());
  return id;
}

}  // namespace luavm
