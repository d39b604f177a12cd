/*
 * Stores shader properties in one map of variants, so a name holds a single value of a single kind
 * at a time. The setters insert or overwrite, and the typed getters go through find, which turns
 * both a missing name and another kind into null.
 */
#include "platform/assets/Material.h"

namespace engine {

Material::Material(std::string name, std::string shaderName)
    : Asset(std::move(name)), shaderName_(std::move(shaderName)) {}

template <class T>
const T* Material::find(std::string_view property) const {
  // get_if gives null on a kind mismatch instead of throwing. After SetFloat("x", 2),
  // GetFloat("x") is 2 but GetVector("x") is the zero vector.
  auto it = properties_.find(property);
  return it == properties_.end() ? nullptr : std::get_if<T>(&it->second);
}

bool Material::HasProperty(std::string_view property) const { return properties_.contains(property); }

std::vector<std::string> Material::propertyNames() const {
  std::vector<std::string> names;
  // Names come out sorted, since the map is ordered.
  for (const auto& [name, value] : properties_) names.push_back(name);
  return names;
}

float Material::GetFloat(std::string_view property) const {
  const float* v = find<float>(property);
  return v ? *v : 0.0f;
}

glm::vec4 Material::GetVector(std::string_view property) const {
  const glm::vec4* v = find<glm::vec4>(property);
  return v ? *v : glm::vec4(0.0f);
}

std::shared_ptr<Texture2D> Material::GetTexture(std::string_view property) const {
  const auto* v = find<std::shared_ptr<Texture2D>>(property);
  return v ? *v : nullptr;
}

void Material::SetFloat(std::string_view property, float value) {
  properties_[std::string(property)] = value;
}

void Material::SetVector(std::string_view property, glm::vec4 value) {
  properties_[std::string(property)] = value;
}

void Material::SetTexture(std::string_view property, std::shared_ptr<Texture2D> texture) {
  // A null texture is still stored, so HasProperty then returns true although GetTexture returns
  // null.
  properties_[std::string(property)] = std::move(texture);
}

}  // namespace engine
