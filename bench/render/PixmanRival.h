#pragma once

#include <pixman.h>

#include <span>
#include <unordered_map>
#include <unordered_set>

#include "platform/render/Framebuffer.h"
#include "platform/render/Quad.h"

namespace bench {

// Draws a frame's quads with pixman, the same way the rasterizer does: each texture's texels clamped to
// the quad's uv rectangle, bilinear (or nearest) sampling through the quad's affine mapping, the tint as a
// component-alpha mask, source over. Glyph pages are drawn as one-byte coverage masks under a solid colour.
class PixmanRival {
 public:
  // `glyphPages` are the textures to draw as coverage (their alpha); the a8 copies are made here.
  // `componentAlphaTint`: a tinted image is multiplied by its tint channel by channel (the same work
  // as the frame's); else by the tint's alpha only.
  PixmanRival(render::Framebuffer& target, const std::unordered_set<const render::Framebuffer*>& glyphPages,
              bool componentAlphaTint);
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
  struct Coverage {
    std::vector<uint32_t> bytes;  // rows padded to four bytes, as pixman wants
    pixman_image_t* image;
  };
  std::unordered_map<const render::Framebuffer*, Coverage> coverage_;
};

}  // namespace bench
