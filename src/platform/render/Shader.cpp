/*
 * Keeps the named global shader values and turns a material into changes to the quads drawn with
 * it. MaterialStyle::of reads the shader name, the material's properties and the globals at the
 * moment of the call, so a clip rectangle must be published before the style is built. applyTo
 * then merges that style into each quad.
 */
#include "platform/render/Shader.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/assets/Material.h"

namespace render {
namespace {

// The transparent std::less<> lets find take a string_view without building a string.
std::map<std::string, glm::vec4, std::less<>>& globals() {
  static std::map<std::string, glm::vec4, std::less<>> g;
  return g;
}

bool containsNoCase(std::string_view text, std::string_view word) {
  auto it = std::search(text.begin(), text.end(), word.begin(), word.end(),
                        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                    std::tolower(static_cast<unsigned char>(b)); });
  return it != text.end();
}

}  // namespace

void Shader::SetGlobalFloat(std::string_view name, float value) { SetGlobalVector(name, {value, 0, 0, 0}); }

void Shader::SetGlobalVector(std::string_view name, glm::vec4 value) {
  auto it = globals().find(name);
  if (it == globals().end())
    globals().emplace(std::string(name), value);
  else
    it->second = value;
}

float Shader::GetGlobalFloat(std::string_view name) { return GetGlobalVector(name).x; }

glm::vec4 Shader::GetGlobalVector(std::string_view name) {
  auto it = globals().find(name);
  return it == globals().end() ? glm::vec4(0.0f) : it->second;
}

void Shader::clearGlobals() { globals().clear(); }

MaterialStyle MaterialStyle::of(const engine::Material* material) {
  MaterialStyle style;
  if (!material) return style;
  const std::string& shader = material->shaderName();
  if (containsNoCase(shader, "gray") || containsNoCase(shader, "grey")) style.effect = QuadEffect::Grayscale;
  // This ending is matched with its exact case and clips without the material float; other names
  // containing "clip" need the float set.
  bool globalClip = (shader.size() >= 10 && shader.ends_with("GlobalClip")) ||
                    (containsNoCase(shader, "clip") && material->GetFloat("_UseGlobalClip") != 0.0f);
  if (globalClip) {
    float x0 = Shader::GetGlobalFloat("_CornerMinX"), y0 = Shader::GetGlobalFloat("_CornerMinY");
    float x1 = Shader::GetGlobalFloat("_CornerMaxX"), y1 = Shader::GetGlobalFloat("_CornerMaxY");
    // Corners in the wrong order give a zero size, not a negative one: x from 300 to 200 has width
    // 0. Unset globals read as 0 and also give an empty rectangle.
    style.clip = Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  if (material->HasProperty("_Color")) {
    glm::vec4 c = material->GetColor("_Color");
    style.tint = {c.r, c.g, c.b, c.a};
  }
  return style;
}

void MaterialStyle::applyTo(Quad& quad) const {
  if (effect != QuadEffect::None) quad.effect = effect;
  quad.color = {quad.color.r * tint.r, quad.color.g * tint.g, quad.color.b * tint.b, quad.color.a * tint.a};
  // Intersecting means a style can narrow the quad's own clip but not widen it.
  if (clip) quad.clip = quad.clip ? quad.clip->intersect(*clip) : *clip;
}

}  // namespace render
