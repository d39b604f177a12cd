#pragma once

#include <pixman.h>

#include <span>
#include <unordered_map>

#include "platform/render/Framebuffer.h"
#include "platform/render/Quad.h"

namespace bench {

// Draws a frame's quads with pixman, the same way the rasterizer does: each texture's texels clamped to
// the quad's uv rectangle, bilinear (or nearest) sampling through the quad's affine mapping, the tint as a
// component-alpha mask, source over. Glyphs' coverage masks are drawn under a solid colour.
class PixmanRival {
 public:
  // `componentAlphaTint`: a tinted image is multiplied by its tint channel by channel (the same work
  // as the frame's); else by the tint's alpha only.
  PixmanRival(render::Framebuffer& target, bool componentAlphaTint);
  ~PixmanRival();
  PixmanRival(const PixmanRival&) = delete;
  PixmanRival& operator=(const PixmanRival&) = delete;

  void draw(std::span<const render::Quad> quads);

 private:
  void draw(const render::Quad& quad);
  pixman_image_t* rgbaImage(const render::Framebuffer& texture);

  render::Framebuffer& target_;
  bool componentAlphaTint_;
  pixman_image_t* dest_;
  std::unordered_map<const render::Framebuffer*, pixman_image_t*> images_;
};

}  // namespace bench
