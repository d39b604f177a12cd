#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/assets/AssetLoadContext.h"
#include "platform/assets/ComponentFields.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EnumNames.h"

namespace engine {

// Typed access to the "fields" object of a component in a prefab or scene document. A field that is
// missing gives none; one of the wrong kind gives none, logs what was expected and marks the read failed.
class DocumentFields {
 public:
  DocumentFields(const rapidjson::Value& fields, AssetLoadContext& context, std::string type)
      : fields_(fields), context_(context), type_(std::move(type)) {}

  bool ok() const { return ok_; }
  const rapidjson::Value* get(const char* key) const;
  std::optional<float> number(const char* key);  // finite
  std::optional<int> integer(const char* key);
  std::optional<bool> boolean(const char* key);
  std::optional<std::string> string(const char* key);
  // One of the enumeration's names.
  template <class E, size_t N>
  std::optional<E> choice(const char* key, const EnumNames<E, N>& names) {
    auto s = string(key);
    if (!s) return std::nullopt;
    if (auto value = enumValue(names, *s)) return value;
    fail(key, "one of " + enumNameList(names));
    return std::nullopt;
  }
  // A referenced asset of type T; none (and a failed read) when the reference does not resolve.
  template <class T>
  std::shared_ptr<T> asset(const char* key) {
    const rapidjson::Value* v = get(key);
    if (!v) return nullptr;
    auto out = context_.resolveAs<T>(*v);
    if (!out) ok_ = false;
    return out;
  }
  // Sets `target` from the field when it is there and valid.
  template <class T>
  void read(const char* key, T& target) {
    std::optional<T> v;
    if constexpr (std::is_same_v<T, float>) v = number(key);
    else if constexpr (std::is_same_v<T, bool>) v = boolean(key);
    else if constexpr (std::is_same_v<T, int>) v = integer(key);
    else v = string(key);
    if (v) target = *v;
  }
  // Records a fault of the caller's own checks.
  void fail(const char* key, const std::string& wanted);
  AssetLoadContext& context() { return context_; }

  // Registers `read` as the fields reader of component type T, under the name T is registered with.
  template <class T>
  static void addReader(bool (*read)(T&, DocumentFields&)) {
    std::string type = ComponentRegistry::nameOf<T>();
    ComponentFields::add(type, [type, read](Component& c, const rapidjson::Value& json, AssetLoadContext& context) {
      auto* typed = dynamic_cast<T*>(&c);
      if (!typed) return false;
      DocumentFields fields(json, context, type);
      return read(*typed, fields);
    });
  }

 private:
  const rapidjson::Value& fields_;
  AssetLoadContext& context_;
  std::string type_;
  bool ok_ = true;
};

}  // namespace engine
