#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render/Framebuffer.h"
#include "platform/render/Rect.h"

namespace render {

// One corner of a drawn triangle: in target pixels (y up), with its texture coordinate and its
// premultiplied colour (0 to 1 per channel).
struct TriangleVertex {
  glm::vec2 position{0.0f};
  glm::vec2 uv{0.0f};
  glm::vec4 color{1.0f};
};

// Triangles to draw in order, three indices each, optionally sampling a texture (nearest texel,
// wrapped) multiplied by the interpolated colours.
struct TriangleList {
  std::vector<TriangleVertex> vertices;
  std::vector<uint32_t> indices;
  const Framebuffer* texture = nullptr;
};

// Fills triangles into a framebuffer, blending premultiplied colours (source over): a pixel is in when
// its centre is inside or on an edge. Outside `clip` (target pixels) nothing is touched.
class TriangleRasterizer {
 public:
  static void draw(Framebuffer& target, const TriangleList& list, const std::optional<Rect>& clip);
};

}  // namespace render
