#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

#include "platform/engine/Color.h"
#include "platform/render/Quad.h"

namespace engine {
class Material;
}

namespace render {

// Global shader values: a named store that every material reads (clip rectangles, time, ...).
// Missing names read as 0. Main thread only.
class Shader {
 public:
  static void SetGlobalFloat(std::string_view name, float value);
  static void SetGlobalVector(std::string_view name, glm::vec4 value);
  static void SetGlobalColor(std::string_view name, const engine::Color& c) { SetGlobalVector(name, {c.r, c.g, c.b, c.a}); }
  static float GetGlobalFloat(std::string_view name);
  static glm::vec4 GetGlobalVector(std::string_view name);
  static void clearGlobals();
};

// What a material asks of the quads drawn with it. The shaders known by name:
// - "UI/Default", "Sprites/Default", "" and unknown names: sample, tint, blend;
// - a name containing "Gray" or "Grey" (case-insensitive): QuadEffect::Grayscale;
// - a name containing "ClipRect" or "Clip" with the material float "_UseGlobalClip" not 0 (or a name
//   ending in "GlobalClip"): clipped to the global rectangle "_CornerMinX", "_CornerMinY",
//   "_CornerMaxX", "_CornerMaxY" (target pixels) — the clip that clip-mask components publish.
// The material's colour "_Color", when it has one, multiplies the tint.
struct MaterialStyle {
  QuadEffect effect = QuadEffect::None;
  std::optional<Rect> clip;
  engine::Color tint = engine::Color::white();

  static MaterialStyle of(const engine::Material* material);
  // Applies the style to a quad: effect, tint, and the clip intersected with the quad's own.
  void applyTo(Quad& quad) const;
};

}  // namespace render
