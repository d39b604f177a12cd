#pragma once

#include <span>

#include "platform/render/Framebuffer.h"
#include "platform/render/Quad.h"

namespace render {

// Draws quads into a framebuffer, in the order given, blending premultiplied colours (source over).
// Pixel centres are sampled at half-integer positions, so a quad covering [0, w) x [0, h) fills exactly
// w x h pixels; edges are not antialiased (a pixel is in when its centre is). Integer fixed-point
// arithmetic throughout the spans: the same input gives the same pixels on every machine.
class Rasterizer {
 public:
  static void draw(Framebuffer& target, const Quad& quad);
  static void draw(Framebuffer& target, std::span<const Quad> quads);
  // Replaces `target` with `source` stretched over all of it (bilinear), as a blit into a render
  // target does.
  static void blit(const Framebuffer& source, Framebuffer& target);
};

}  // namespace render
