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

  ClassId idFor(const std::type_info& type, Storage storage);
  ClassInfo& info(ClassId id) { return *classes_[id]; }
  size_t size() const { return classes_.size(); }

  // Gives a class its full name; false (and an error line) when another class already has the name.
  bool name(ClassId id, const std::string& fullName);
  const ClassInfo* find(std::string_view fullName) const;
  // Whether some class name starts with `prefix` followed by a point (a namespace such as "Config").
  bool isNamespace(std::string_view prefix) const;
  // The class registered for an object's most-derived C++ type, or 0.
  ClassId classOf(const std::type_info& type) const;

  bool isA(ClassId cls, ClassId base) const;
  // Pointer conversions along the registered bases; nullptr when the classes are not related.
  void* upcast(void* object, ClassId from, ClassId to) const;
  void* downcast(void* object, ClassId from, ClassId to) const;

 private:
  ClassRegistry();
  bool pathUp(ClassId from, ClassId to, std::vector<const Parent*>& path) const;

  std::vector<std::unique_ptr<ClassInfo>> classes_;  // index 0 unused: no class has id 0
  std::unordered_map<std::type_index, ClassId> byType_;
  std::map<std::string, ClassId, std::less<>> byName_;
};

// Inlined: it sits on the path of every conversion of an object.
template <class T>
[[gnu::always_inline]] inline ClassId classIdOf() {
  using Bare = std::remove_cv_t<T>;
  static const ClassId id = ClassRegistry::instance().idFor(typeid(Bare), storageOf<Bare>());
  return id;
}

}  // namespace luavm
