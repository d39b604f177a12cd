/*
 * Stores an image as RGBA bytes and gives access to it in two forms. The raw view, pixel, counts
 * rows from the top as they are stored, while the Color methods count from the bottom and flip y
 * to find the stored row. Those methods pass checkReadable first and convert between bytes and
 * floats from 0 to 1.
 */
#include "platform/assets/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/engine/Debug.h"

namespace engine {
namespace {

uint8_t toByte(float v) {
  // Written as a negation so that NaN, which fails every ordered comparison, becomes 0 too. In
  // between values are rounded: 0.5 gives 127.5 and so 128.
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<uint8_t>(std::lround(v * 255.0f));
}

}  // namespace

Texture2D::Texture2D(std::string name, DecodedImage image)
    : Asset(std::move(name)), width_(image.width), height_(image.height), pixels_(std::move(image.rgba)) {}

// The buffer is sized from the members already raised to at least 1, which relies on them being
// declared before pixels_. Asking for 0x5 gives 1x5, or 20 bytes.
Texture2D::Texture2D(std::string name, int width, int height)
    : Asset(std::move(name)),
      width_(std::max(1, width)),
      height_(std::max(1, height)),
      pixels_(static_cast<size_t>(width_) * height_ * 4, 0) {}

// Works on unreadable textures as well. Bytes 12 34 56 78 (hex) come back as 0x12345678; the cast
// to size_t keeps the offset from being computed in int.
uint32_t Texture2D::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * width_ + x) * 4;
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

bool Texture2D::checkReadable(const char* operation) const {
  if (readable_) return true;
  Debug::LogError("[Texture2D.{0}] texture {1} is not readable", operation, name());
  return false;
}

Color Texture2D::GetPixel(int x, int y) const {
  // The constructor taking a decoded image keeps its size as given, so an empty side is ruled out
  // here: clamp needs an upper bound not below 0.
  if (!checkReadable("GetPixel") || width_ <= 0 || height_ <= 0) return Color::clear();
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  // With a height of 4, y 0 maps to stored row 3, the last one.
  const uint8_t* p = pixels_.data() + (static_cast<size_t>(height_ - 1 - y) * width_ + x) * 4;
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::SetPixel(int x, int y, const Color& color) {
  if (!checkReadable("SetPixel") || width_ <= 0 || height_ <= 0) return;
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  uint8_t* p = pixels_.data() + (static_cast<size_t>(height_ - 1 - y) * width_ + x) * 4;
  p[0] = toByte(color.r);
  p[1] = toByte(color.g);
  p[2] = toByte(color.b);
  p[3] = toByte(color.a);
}

std::vector<Color> Texture2D::GetPixels() const {
  std::vector<Color> out;
  if (!checkReadable("GetPixels")) return out;
  out.reserve(static_cast<size_t>(width_) * height_);
  for (int y = height_ - 1; y >= 0; --y) {
    const uint8_t* p = pixels_.data() + static_cast<size_t>(y) * width_ * 4;
    for (int x = 0; x < width_; ++x, p += 4) out.push_back({p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f});
  }
  return out;
}

bool Texture2D::SetPixels(const std::vector<Color>& colors) {
  if (!checkReadable("SetPixels")) return false;
  // Checked before any write, so a wrong count leaves the image whole. The first colour lands in
  // the bottom left pixel.
  if (colors.size() != static_cast<size_t>(width_) * height_) {
    Debug::LogError("[Texture2D.SetPixels] texture {0} is {1}x{2} but got {3} colours", name(), width_, height_,
                    colors.size());
    return false;
  }
  size_t i = 0;
  for (int y = height_ - 1; y >= 0; --y) {
    uint8_t* p = pixels_.data() + static_cast<size_t>(y) * width_ * 4;
    for (int x = 0; x < width_; ++x, p += 4, ++i) {
      p[0] = toByte(colors[i].r);
      p[1] = toByte(colors[i].g);
      p[2] = toByte(colors[i].b);
      p[3] = toByte(colors[i].a);
    }
  }
  return true;
}

bool Texture2D::Reinitialize(int width, int height) {
  if (!sizeAllowed(width, height)) {
    Debug::LogError("[Texture2D.Reinitialize] texture {0}: bad size {1}x{2} (1 to {3} pixels a side)", name(), width,
                    height, kMaxSize);
    return false;
  }
  // Built beside the old buffer, so a failed allocation leaves size and pixels as they were. On
  // success the old content is dropped, not scaled, and version_ stays the same until Apply.
  std::vector<uint8_t> pixels;
  try {
    pixels.assign(static_cast<size_t>(width) * height * 4, 0);
  } catch (const std::bad_alloc&) {
    Debug::LogError("[Texture2D.Reinitialize] texture {0}: no memory for {1}x{2} pixels", name(), width, height);
    return false;
  }
  width_ = width;
  height_ = height;
  pixels_.swap(pixels);
  return true;
}

}  // namespace engine
