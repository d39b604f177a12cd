#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <glm/vec2.hpp>

#include "platform/engine/Color.h"
#include "platform/render/CoverageMask.h"
#include "platform/render/Framebuffer.h"
#include "platform/render/Rect.h"

namespace render {

struct TriangleList;

// Where a quad goes in the frame's order: lower keys draw first (further back). Compared field by field
// in the order declared; quads with equal keys draw in the order they were added.
struct SortKey {
  int32_t canvas = 0;          // order of the canvas (or other draw source) the quad belongs to
  int32_t sortingLayer = 0;    // value of its sorting layer
  int32_t orderInLayer = 0;
  uint32_t hierarchy = 0;      // depth-first position of its object under the canvas
  friend auto operator<=>(const SortKey&, const SortKey&) = default;
};

// What the shader does to a sampled, tinted colour before blending.
enum class QuadEffect : uint8_t {
  None,
  Grayscale,  // luminance in every channel (a greyed-out control)
};

// A textured, tinted quad in target pixels (x to the right, y up from the bottom edge).
struct Quad {
  // Bottom-left, top-left, top-right, bottom-right, as a rectangle's world corners are listed. A
  // parallelogram (every rotated, scaled or skewed rectangle is one) maps the texture affinely over it;
  // any other four corners are drawn as two triangles, top-left, top-right, bottom-left and bottom-left,
  // bottom-right, top-right, each mapping the texture affinely through its corners.
  std::array<glm::vec2, 4> corners{};
  // Premultiplied pixels to sample (TextureSource::of); nullptr draws the tint as a solid colour.
  const Framebuffer* texture = nullptr;
  // Coverage to paint the tint through instead (glyph pages): sampled as a texture of white pixels
  // whose alpha is the coverage, in one byte a pixel. Takes the place of `texture` when set.
  const CoverageMask* coverage = nullptr;
  // Normalised texture coordinates, v up from the bottom: (uv.x, uv.y) at the bottom-left corner,
  // (uv.xMax(), uv.yMax()) at the top-right one.
  Rect uv{0, 0, 1, 1};
  // Straight-alpha tint multiplied into the sampled colour.
  engine::Color color = engine::Color::white();
  // Pixels outside this rectangle (target pixels, y up) are left alone.
  std::optional<Rect> clip;
  SortKey key;
  QuadEffect effect = QuadEffect::None;
  // Nearest texel instead of bilinear (glyphs drawn at their own size, pixel art).
  bool pointSample = false;
  // Set for a mesh: these triangles are drawn in the quad's place; the corners are their bounds.
  const TriangleList* triangles = nullptr;

  // An axis-aligned quad covering `rect`.
  static Quad axisAligned(const Rect& rect);
  // Whether the corners, uv, colour and clip are finite numbers.
  bool finite() const;
  // The smallest axis-aligned rectangle holding the corners.
  Rect bounds() const;
};

}  // namespace render
