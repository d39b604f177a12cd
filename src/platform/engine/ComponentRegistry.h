#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {

// Component types by name, so asset documents, Lua and GetComponent("TypeName") can name them.
// Registrations live for the process (subsystems register their types once, at start).
class ComponentRegistry {
 public:
  using Factory = std::function<std::shared_ptr<Component>()>;
  using Cloner = std::function<std::shared_ptr<Component>(const Component&)>;
  using InstanceTest = std::function<bool(const Component&)>;

  struct Entry {
    std::string name;
    std::type_index type;
    Factory factory;
    Cloner cloner;  // empty when the type cannot be cloned this way
    InstanceTest isInstance;
  };

  // Registers T under `name` (registering a name again replaces it). A default-constructible T gets a
  // factory, a copy-constructible T a cloner.
  template <class T>
  static void registerType(std::string name) {
    add(entryFor<T>(std::move(name)));
  }
  template <class T>
  static Entry entryFor(std::string name) {
    static_assert(std::is_base_of_v<Component, T>);
    Factory factory;
    if constexpr (std::is_default_constructible_v<T>) factory = [] { return std::make_shared<T>(); };
    Cloner cloner;
    if constexpr (std::is_copy_constructible_v<T>)
      cloner = [](const Component& c) { return std::make_shared<T>(static_cast<const T&>(c)); };
    return Entry{std::move(name), std::type_index(typeid(T)), std::move(factory), std::move(cloner),
                 [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }};
  }
  // Same with an explicit factory and cloner (for types with constructor arguments).
  static void add(Entry entry);

  // A new detached component of the named type; nullptr with an error log when the name is unknown.
  static std::shared_ptr<Component> create(std::string_view name);
  static const Entry* find(std::string_view name);
  static const Entry* findByType(std::type_index type);
  // The name T is registered under, for everything that names the type after it (the Lua classes, the
  // document readers); T not being registered yet is a fault of the caller (std::logic_error).
  template <class T>
  static const std::string& nameOf() {
    return nameOf(std::type_index(typeid(T)));
  }
  static const std::string& nameOf(std::type_index type);
  static std::vector<std::string> names();
};

}  // namespace engine
