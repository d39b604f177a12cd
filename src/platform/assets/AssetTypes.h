#pragma once

#include <rapidjson/document.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {

class AssetLoadContext;
class GameObject;

// The registered name of a C++ asset type: its kTypeName, or as given below.
template <class T>
struct AssetTypeName {
  static constexpr const char* value = T::kTypeName;
};
template <>
struct AssetTypeName<Object> {
  static constexpr const char* value = "Object";
};
// Prefabs are GameObject trees.
template <>
struct AssetTypeName<GameObject> {
  static constexpr const char* value = "GameObject";
};

// The asset types by name: what a document's "type" creates, and which type each one can also be
// loaded as (its base). Built-in types are there from the start; subsystems add their own (effect and
// audio configurations, ...). Main thread only.
class AssetTypes {
 public:
  // Makes the asset of one document; none (after an error log line through the context) for bad input.
  using Factory =
      std::function<std::shared_ptr<Object>(const rapidjson::Value& document, AssetLoadContext& context)>;

  static constexpr std::string_view kAnyType = "Object";

  // Registers `typeName` (or replaces its factory and base). `baseType` must be registered already.
  static bool add(std::string typeName, Factory factory, std::string baseType = std::string(kAnyType));
  // A config type read by the generic JSON-backed ScriptableAsset; loadable as "ScriptableAsset" too.
  static bool addConfigType(std::string typeName);

  static bool has(std::string_view typeName);
  // The names of the types made from asset documents, in name order.
  static std::vector<std::string> documentTypes();
  // The factory for a document type; nullptr for unknown types and types not made from documents
  // (Texture2D, AudioClip, TextAsset come from binary payloads).
  static const Factory* factory(std::string_view typeName);
  // Whether an asset of `typeName` may be handed out to someone asking for `wanted`: the same type or a
  // base of it; "" and "Object" accept every type.
  static bool isA(std::string_view typeName, std::string_view wanted);
};

}  // namespace engine
