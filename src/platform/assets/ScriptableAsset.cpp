/*
 * Gives typed read access to a JSON document that the asset owns, and to assets kept beside it by
 * JSON Pointer. The getters share field for the lookup and return none rather than convert between
 * JSON types.
 */
#include "platform/assets/ScriptableAsset.h"

namespace engine {

ScriptableAsset::ScriptableAsset(std::string name, std::string typeName, rapidjson::Document fields,
                                 References references)
    : Asset(std::move(name)),
      typeName_(std::move(typeName)),
      fields_(std::move(fields)),
      references_(std::move(references)) {}

const rapidjson::Value* ScriptableAsset::field(std::string_view name) const {
  // FindMember may only be called on an object, so a document of another kind acts as if it had no
  // fields.
  if (!fields_.IsObject()) return nullptr;
  // StringRef takes the length explicitly, because a string_view need not end in a zero byte.
  auto it = fields_.FindMember(rapidjson::StringRef(name.data(), name.size()));
  return it == fields_.MemberEnd() ? nullptr : &it->value;
}

std::optional<std::string> ScriptableAsset::getString(std::string_view name) const {
  const auto* v = field(name);
  if (!v || !v->IsString()) return std::nullopt;
  return std::string(v->GetString(), v->GetStringLength());
}

std::optional<double> ScriptableAsset::getNumber(std::string_view name) const {
  const auto* v = field(name);
  // Integers count as numbers: 3 reads as 3.0, but the string "3" gives none.
  if (!v || !v->IsNumber()) return std::nullopt;
  return v->GetDouble();
}

std::optional<bool> ScriptableAsset::getBool(std::string_view name) const {
  const auto* v = field(name);
  if (!v || !v->IsBool()) return std::nullopt;
  return v->GetBool();
}

std::shared_ptr<Object> ScriptableAsset::reference(std::string_view pointer) const {
  // Keys begin with a slash, so "prefab" is looked up as "/prefab" and "clips/0" as "/clips/0".
  auto it =
      pointer.starts_with('/') ? references_.find(pointer) : references_.find("/" + std::string(pointer));
  return it == references_.end() ? nullptr : it->second;
}

}  // namespace engine
