/*
 * Keeps the process-wide table of classes and decides which class an object appears as in Lua.
 * idFor enters a C++ type, name gives it its full name, and the parent links in each ClassInfo
 * form the graph that pathUp walks for isA and the pointer casts. The two bound lookups pick the
 * most derived named class and cache it per C++ type, so a new name or base has to be followed by
 * changed().
 */
#include "platform/luavm/ClassRegistry.h"

#include <cxxabi.h>

#include <cstdlib>

#include "platform/engine/Debug.h"

namespace luavm {

namespace {

std::string demangle(const char* mangled) {
  int status = 0;
  char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  // A name that cannot be demangled is kept in its mangled form.
  std::string result = status == 0 && plain ? plain : mangled;
  std::free(plain);
  return result;
}

}  // namespace

ClassRegistry& ClassRegistry::instance() {
  static ClassRegistry registry;
  return registry;
}

// Fills slot 0 with a null entry, so real ids start at 1 and 0 can mean no class. Loops over
// classes_ have to skip it.
ClassRegistry::ClassRegistry() { classes_.emplace_back(); }

ClassId ClassRegistry::idFor(const std::type_info& type, Storage storage, bool (*isInstance)(const engine::Object&)) {
  auto found = byType_.find(type);
  if (found != byType_.end()) return found->second;
  // The id is the index in classes_, so entries must never be removed or reordered. Each ClassInfo
  // is allocated on its own, which keeps references to it valid when the vector grows.
  const auto id = static_cast<ClassId>(classes_.size());
  auto info = std::make_unique<ClassInfo>();
  info->id = id;
  info->storage = storage;
  info->type = &type;
  info->typeName = demangle(type.name());
  info->isInstance = isInstance;
  classes_.push_back(std::move(info));
  byType_.emplace(type, id);
  return id;
}

bool ClassRegistry::name(ClassId id, const std::string& fullName) {
  ClassInfo& cls = info(id);
  if (cls.name == fullName) return true;
  auto taken = byName_.find(fullName);
  // A class keeps its first name: a second, different one is refused just like a name that another
  // class holds.
  if (taken != byName_.end() || !cls.name.empty()) {
    engine::Debug::LogError("[luavm.Class] '{0}' cannot be described as '{1}': the name or the class is taken",
                            cls.displayName(), fullName);
    return false;
  }
  cls.name = fullName;
  byName_.emplace(fullName, id);
  // Only named classes are candidates in the bound lookups, so cached answers may now be too
  // general.
  changed();
  return true;
}

const ClassInfo* ClassRegistry::find(std::string_view fullName) const {
  auto found = byName_.find(fullName);
  return found == byName_.end() ? nullptr : classes_[found->second].get();
}

bool ClassRegistry::isNamespace(std::string_view prefix) const {
  // Names sort with their dotted children right after every name that is a prefix of them.
  auto it = byName_.lower_bound(prefix);
  // For the prefix "Config", the names "Config" and "ConfigX" are passed over and "Config.Core"
  // gives true.
  for (; it != byName_.end() && std::string_view(it->first).substr(0, prefix.size()) == prefix; ++it) {
    if (it->first.size() > prefix.size() && it->first[prefix.size()] == '.') return true;
  }
  return false;
}

ClassId ClassRegistry::classOf(const std::type_info& type) const {
  auto found = byType_.find(type);
  return found == byType_.end() ? 0 : found->second;
}

ClassId ClassRegistry::boundClassOf(const engine::Object& object, ClassId atLeast) {
  const std::type_index type(typeid(object));
  auto found = boundByType_.find(type);
  if (found == boundByType_.end()) {
    // The described engine classes the object is one of; the most derived is the one below most others.
    std::vector<ClassId> matches;
    for (const auto& cls : classes_)
      if (cls && !cls->name.empty() && cls->isInstance && cls->isInstance(object)) matches.push_back(cls->id);
    ClassId best = 0;
    size_t bestDepth = 0;
    for (ClassId candidate : matches) {
      size_t depth = 0;
      // Counts the matches that the candidate derives from, itself included. With C below B below
      // A, the depths are 3, 2 and 1, so C wins.
      for (ClassId other : matches) depth += isA(candidate, other) ? 1 : 0;
      if (depth > bestDepth) {
        best = candidate;
        bestDepth = depth;
      }
    }
    // A result of 0 is cached too, so a type without a described class is searched for only once.
    found = boundByType_.emplace(type, best).first;
  }
  const ClassId bound = found->second;
  // The static class wins when it is described and derives from the class found.
  if (bound == 0 || (bound != atLeast && !classes_[atLeast]->name.empty() && isA(atLeast, bound))) return atLeast;
  return bound;
}

ClassId ClassRegistry::boundSharedClass(void*& object, ClassId cls, const std::type_info& dynamicType) {
  // The static class is part of the key because only classes below it qualify, so one C++ type can
  // have several answers.
  const auto key = std::make_pair(std::type_index(dynamicType), cls);
  auto found = boundSharedByType_.find(key);
  if (found == boundSharedByType_.end()) {
    ClassId best = 0;
    const ClassId exact = classOf(dynamicType);
    if (exact != 0 && !classes_[exact]->name.empty() && isA(exact, cls)) {
      best = exact;
    } else {
      // The described classes below `cls` that the object is (a downcast along the declared bases
      // succeeds); the most derived is the one below most others.
      std::vector<ClassId> matches;
      for (const auto& c : classes_)
        if (c && c->id != cls && !c->name.empty() && isA(c->id, cls) && checkedDowncast(object, cls, c->id))
          matches.push_back(c->id);
      size_t bestDepth = 0;
      for (ClassId candidate : matches) {
        size_t depth = 1;
        for (ClassId other : matches) depth += candidate != other && isA(candidate, other) ? 1 : 0;
        if (depth > bestDepth) {
          best = candidate;
          bestDepth = depth;
        }
      }
    }
    found = boundSharedByType_.emplace(key, best).first;
  }
  const ClassId bound = found->second;
  if (bound == 0 || bound == cls) return cls;
  // The object's own class needs no checks on the way down; a class between needs them.
  void* moved = bound == classOf(dynamicType) ? downcast(object, cls, bound) : checkedDowncast(object, cls, bound);
  // On a failed cast the object pointer stays as it was, so it still matches the class returned.
  if (!moved) return cls;
  object = moved;
  return bound;
}

// Searches depth first through the declared bases. On success the path holds the links from
// derived to base; on failure it is left as it was passed in. Where several routes lead to the
// same base, the first declared one is taken.
bool ClassRegistry::pathUp(ClassId from, ClassId to, std::vector<const Parent*>& path) const {
  if (from == to) return true;
  if (from == 0 || from >= classes_.size()) return false;
  for (const Parent& p : classes_[from]->parents) {
    path.push_back(&p);
    if (pathUp(p.id, to, path)) return true;
    path.pop_back();
  }
  return false;
}

bool ClassRegistry::isA(ClassId cls, ClassId base) const {
  if (cls == base) return true;
  std::vector<const Parent*> path;
  return pathUp(cls, base, path);
}

void* ClassRegistry::upcast(void* object, ClassId from, ClassId to) const {
  std::vector<const Parent*> path;
  if (!pathUp(from, to, path)) return nullptr;
  // Each step may change the address, as with a second base class, so the links are applied one by
  // one.
  for (const Parent* p : path) object = p->up(object);
  return object;
}

void* ClassRegistry::checkedDowncast(void* object, ClassId from, ClassId to) const {
  std::vector<const Parent*> path;
  if (!pathUp(to, from, path)) return nullptr;
  // The path runs from derived to base, so going down applies it backwards: for C to B to A, first
  // A to B, then B to C.
  for (auto it = path.rbegin(); it != path.rend() && object; ++it) {
    if (!(*it)->checkedDown) return nullptr;
    object = (*it)->checkedDown(object);
  }
  return object;
}

void* ClassRegistry::downcast(void* object, ClassId from, ClassId to) const {
  std::vector<const Parent*> path;
  if (!pathUp(to, from, path)) return nullptr;
  for (auto it = path.rbegin(); it != path.rend() && object; ++it) {
    if (!(*it)->down) return nullptr;
    object = (*it)->down(object);
  }
  return object;
}

}  // namespace luavm
