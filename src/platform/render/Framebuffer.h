#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/render/Pixel.h"

namespace engine {
class Texture2D;
}

namespace render {

// Premultiplied RGBA8 pixels, rows from the top: the screen, a render target, or the drawing copy of a
// texture. Drawing coordinates count y up from the bottom; `row(0)` is the top row.
class Framebuffer {
 public:
  Framebuffer() = default;
  // A size below 0 becomes 0.
  Framebuffer(int width, int height, Pixel fill = 0);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  // Keeps nothing of the old contents.
  void resize(int width, int height, Pixel fill = 0);
  void clear(Pixel fill);
  void clear(const engine::Color& color) { clear(premultiplied(color)); }

  Pixel* row(int fromTop) { return pixels_.data() + static_cast<size_t>(fromTop) * width_; }
  const Pixel* row(int fromTop) const { return pixels_.data() + static_cast<size_t>(fromTop) * width_; }
  std::vector<Pixel>& pixels() { return pixels_; }
  const std::vector<Pixel>& pixels() const { return pixels_; }
  // The premultiplied pixel at column x, row y counted from the top; 0 outside.
  Pixel at(int x, int fromTop) const;

  // Straight-alpha RGBA bytes, rows from the top (what a PNG or a texture holds).
  std::vector<uint8_t> toStraightRgba() const;
  // From straight-alpha RGBA rows from the top (`width * height * 4` bytes).
  static Framebuffer fromStraightRgba(int width, int height, const uint8_t* rgba);
  // The texture's CPU pixels as they are now.
  static Framebuffer fromTexture(const engine::Texture2D& texture);

  // Writes the pixels as a PNG file; false with an error log line on failure.
  bool writePng(const std::string& path) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Pixel> pixels_;
};

}  // namespace render
