/*
 * Maps component names to their registration entries, and C++ types back to names. Lookups by type
 * go through the name, so both end at the same entry in byName. The built-in types are entered
 * when the registry is first used, ahead of anything passed to add.
 */
#include "platform/engine/ComponentRegistry.h"

#include <map>
#include <stdexcept>

#include "platform/engine/Camera.h"
#include "platform/engine/Debug.h"
#include "platform/engine/TaskRunner.h"
#include "platform/engine/Transform.h"

namespace engine {
namespace {

struct Registry {
  std::map<std::string, ComponentRegistry::Entry, std::less<>> byName;
  std::map<std::type_index, std::string> nameOfType;
};

// Registering a name again replaces its entry. A type registered under two names can be created by
// either, but findByType gives the later one.
void addEntry(Registry& r, ComponentRegistry::Entry entry) {
  r.nameOfType.insert_or_assign(entry.type, entry.name);
  // The key needs its own copy, since the entry that holds the name is moved in the same call.
  std::string name = entry.name;
  r.byName.insert_or_assign(std::move(name), std::move(entry));
}

Registry& registry() {
  static Registry r = [] {
    Registry init;
    // A second Transform is never attached, so Transform is known by name but not created by it.
    addEntry(init, {"Transform", std::type_index(typeid(Transform)), nullptr, nullptr,
                    [](const Component& c) { return dynamic_cast<const Transform*>(&c) != nullptr; }});
    // Goes through addEntry because add would call registry() again while its static is still
    // being initialised.
    addEntry(init, ComponentRegistry::entryFor<Camera>("Camera"));
    addEntry(init, ComponentRegistry::entryFor<TaskRunner>("TaskRunner"));
    return init;
  }();
  return r;
}

}  // namespace

void ComponentRegistry::add(Entry entry) { addEntry(registry(), std::move(entry)); }

std::shared_ptr<Component> ComponentRegistry::create(std::string_view name) {
  const Entry* entry = find(name);
  if (!entry) {
    Debug::LogError("[ComponentRegistry.create] unknown component type {0}", name);
    return nullptr;
  }
  // Transform ends here: its entry has a null factory.
  if (!entry->factory) {
    Debug::LogError("[ComponentRegistry.create] component type {0} cannot be created by name", name);
    return nullptr;
  }
  return entry->factory();
}

// The pointer stays valid as other names are added, because map nodes do not move.
const ComponentRegistry::Entry* ComponentRegistry::find(std::string_view name) {
  auto& r = registry();
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : &it->second;
}

const ComponentRegistry::Entry* ComponentRegistry::findByType(std::type_index type) {
  auto& r = registry();
  auto it = r.nameOfType.find(type);
  return it == r.nameOfType.end() ? nullptr : find(it->second);
}

// Throws where create only logs, so callers must pass a registered type.
const std::string& ComponentRegistry::nameOf(std::type_index type) {
  const Entry* entry = findByType(type);
  if (!entry) throw std::logic_error(std::string("component type ") + type.name() + " is not registered");
  return entry->name;
}

std::vector<std::string> ComponentRegistry::names() {
  std::vector<std::string> out;
  for (auto& [name, entry] : registry().byName) out.push_back(name);
  return out;
}

}  // namespace engine
