#pragma once

#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/engine/ComponentRegistry.h"

namespace engine {

class AssetLoadContext;
class Component;

// How each component type takes its settings from a prefab or scene document: the type's "fields"
// object is handed to the reader registered under the component's registered type name. Subsystems
// register readers beside their component types. Main thread only.
class ComponentFields {
 public:
  // False (after an error line through the context) when the fields are not what the type expects.
  using Reader =
      std::function<bool(Component& component, const rapidjson::Value& fields, AssetLoadContext& context)>;

  // Registers (or replaces) the reader of a component type.
  static void add(std::string componentType, Reader reader);
  // The same under the name component type T is registered with.
  template <class T>
  static void add(Reader reader) {
    add(ComponentRegistry::nameOf<T>(), std::move(reader));
  }
  static const Reader* find(std::string_view componentType);
};

}  // namespace engine
