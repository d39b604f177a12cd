#pragma once

#include <rapidjson/document.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/assets/Asset.h"

namespace engine {

// A configuration asset backed by its JSON document. Subsystems give config types their own classes
// by deriving from this one (and registering a factory with AssetTypes), or register a type name with
// AssetTypes::addConfigType and read the fields generically.
class ScriptableAsset : public Asset {
 public:
  static constexpr const char* kTypeName = "ScriptableAsset";
  using References = std::map<std::string, std::shared_ptr<Object>, std::less<>>;

  // `fields` is the document; `references` holds the assets it references, by JSON Pointer
  // ("/prefab", "/clips/0").
  ScriptableAsset(std::string name, std::string typeName, rapidjson::Document fields, References references);

  // The document's "type": "ScriptableAsset" or the config type it was registered as.
  const std::string& typeName() const { return typeName_; }
  const rapidjson::Value& fields() const { return fields_; }
  // Top-level fields; none when missing or of another JSON type.
  std::optional<std::string> getString(std::string_view field) const;
  std::optional<double> getNumber(std::string_view field) const;
  std::optional<bool> getBool(std::string_view field) const;
  // The asset referenced at `pointer` ("/prefab"); a bare field name means the top-level field.
  std::shared_ptr<Object> reference(std::string_view pointer) const;
  const References& references() const { return references_; }

 private:
  const rapidjson::Value* field(std::string_view name) const;

  std::string typeName_;
  rapidjson::Document fields_;
  References references_;
};

}  // namespace engine
