#pragma once

#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/assets/Asset.h"
#include "platform/assets/Texture2D.h"

namespace engine {

// A shader name and its named properties (numbers, colours or vectors, textures).
class Material : public Asset {
 public:
  static constexpr const char* kTypeName = "Material";
  using Value = std::variant<float, glm::vec4, std::shared_ptr<Texture2D>>;

  Material(std::string name, std::string shaderName);

  const std::string& shaderName() const { return shaderName_; }
  void setShaderName(std::string shaderName) { shaderName_ = std::move(shaderName); }

  bool HasProperty(std::string_view property) const;
  std::vector<std::string> propertyNames() const;
  // A property of another kind, or a missing one, reads as 0, a zero vector or no texture.
  float GetFloat(std::string_view property) const;
  glm::vec4 GetVector(std::string_view property) const;
  glm::vec4 GetColor(std::string_view property) const { return GetVector(property); }
  std::shared_ptr<Texture2D> GetTexture(std::string_view property) const;
  void SetFloat(std::string_view property, float value);
  void SetVector(std::string_view property, glm::vec4 value);
  void SetColor(std::string_view property, glm::vec4 value) { SetVector(property, value); }
  void SetTexture(std::string_view property, std::shared_ptr<Texture2D> texture);

 private:
  template <class T>
  const T* find(std::string_view property) const;

  std::string shaderName_;
  std::map<std::string, Value, std::less<>> properties_;
};

}  // namespace engine
