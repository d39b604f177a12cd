#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "platform/render/Framebuffer.h"
#include "platform/render/Quad.h"

namespace render {

// Whole pixels [x0, x1) x [y0, y1), rows counted up from the bottom as drawing coordinates are.
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
  static PixelBox of(const Framebuffer& fb) { return {0, 0, fb.width(), fb.height()}; }
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  int64_t area() const { return empty() ? 0 : int64_t{x1 - x0} * (y1 - y0); }
  PixelBox intersect(const PixelBox& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
};

// Draws quads into a framebuffer, in the order given, blending premultiplied colours (source over).
// Pixel centres are sampled at half-integer positions, so an axis-aligned quad covering [0, w) x [0, h)
// fills exactly w x h pixels: its edges are whole-pixel (a pixel is in when its centre is). Rotated or
// skewed quads have smooth edges, each edge pixel weighted by its coverage. Integer fixed-point
// arithmetic throughout the spans (SSE2 where the host has it, with the same bytes): the same input
// gives the same pixels on every machine.
class Rasterizer {
 public:
  static void draw(Framebuffer& target, const Quad& quad);
  static void draw(Framebuffer& target, std::span<const Quad> quads);
  // Only the pixels inside `region`, each exactly as a draw of the whole target gives it (bands drawn
  // by separate threads, rectangles redrawn alone).
  static void draw(Framebuffer& target, const Quad& quad, const PixelBox& region);
  static void draw(Framebuffer& target, std::span<const Quad> quads, const PixelBox& region);
  // Whether spans use AVX2 where the CPU has it (the default), or SSE2 only: the bytes are the same, so
  // this is for comparing the two. Returns whether they now do.
  static bool setWidePaths(bool on);
};

}  // namespace render
