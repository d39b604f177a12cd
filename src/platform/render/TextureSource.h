#pragma once

#include <cstdint>

#include "platform/render/Framebuffer.h"

namespace engine {
class Object;
class Texture2D;
}  // namespace engine

namespace render {

// What a quad samples: the drawing copy of a texture, refreshed when the texture's version moves on
// (Apply), and dropped when the texture is gone. Main thread only.
class TextureSource {
 public:
  static const Framebuffer* of(const engine::Texture2D& texture);
  // A Texture2D or a render::RenderTexture; nullptr for anything else (or nullptr).
  static const Framebuffer* of(const engine::Object* texture);
  // A number that changes whenever the drawing copy `pixels` is made again (never 0); 0 for pixels that
  // are not a drawing copy of a texture.
  static uint64_t stampOf(const Framebuffer* pixels);
  // Forgets every drawing copy.
  static void clear();
};

}  // namespace render
