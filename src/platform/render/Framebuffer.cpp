/*
 * Stores premultiplied pixels and converts them to and from the straight-alpha bytes that textures
 * and PNG files use. fromTexture checks the byte count before handing over to fromStraightRgba,
 * and writePng goes the other way through toStraightRgba. Both conversions walk the pixels in
 * storage order, so rows stay top first.
 */
#include "platform/render/Framebuffer.h"

#include <algorithm>

#include "platform/assets/PngEncoder.h"
#include "platform/assets/Texture2D.h"
#include "platform/engine/Debug.h"

namespace render {

Framebuffer::Framebuffer(int width, int height, Pixel fill) { resize(width, height, fill); }

void Framebuffer::resize(int width, int height, Pixel fill) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  // The cast makes the product size_t, so large dimensions do not overflow int.
  pixels_.assign(static_cast<size_t>(width_) * height_, fill);
}

void Framebuffer::clear(Pixel fill) { std::fill(pixels_.begin(), pixels_.end(), fill); }

Pixel Framebuffer::at(int x, int fromTop) const {
  // row() does no bounds check, so this must come before it.
  if (x < 0 || fromTop < 0 || x >= width_ || fromTop >= height_) return 0;
  return row(fromTop)[x];
}

std::vector<uint8_t> Framebuffer::toStraightRgba() const {
  std::vector<uint8_t> out(pixels_.size() * 4);
  uint8_t* o = out.data();
  for (Pixel p : pixels_) {
    Pixel s = unpremultiplied(p);
    *o++ = static_cast<uint8_t>(red(s));
    *o++ = static_cast<uint8_t>(green(s));
    *o++ = static_cast<uint8_t>(blue(s));
    *o++ = static_cast<uint8_t>(alpha(s));
  }
  return out;
}

Framebuffer Framebuffer::fromStraightRgba(int width, int height, const uint8_t* rgba) {
  Framebuffer out(width, height);
  const uint8_t* p = rgba;
  for (Pixel& px : out.pixels_) {
    uint32_t a = p[3];
    // Adding 127 rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
    auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
    px = a == 255 ? makePixel(p[0], p[1], p[2], 255) : makePixel(pre(p[0]), pre(p[1]), pre(p[2]), a);
    p += 4;
  }
  return out;
}

Framebuffer Framebuffer::fromTexture(const engine::Texture2D& texture) {
  // A mismatched count gives an empty framebuffer, since fromStraightRgba trusts the dimensions
  // and would read past the end.
  if (texture.pixels().size() != static_cast<size_t>(texture.width()) * texture.height() * 4) return {};
  return fromStraightRgba(texture.width(), texture.height(), texture.pixels().data());
}

bool Framebuffer::writePng(const std::string& path) const {
  std::string error;
  auto rgba = toStraightRgba();
  if (!engine::PngEncoder::write(path, width_, height_, rgba.data(), &error)) {
    engine::Debug::LogError("[Framebuffer.writePng] {0}: {1}", path, error);
    return false;
  }
  return true;
}

}  // namespace render
