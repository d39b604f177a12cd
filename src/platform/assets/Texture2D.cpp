#include "platform/assets/Texture2D.h"

namespace engine {

Texture2D::Texture2D(std::string name, DecodedImage image)
    : Asset(std::move(name)), width_(image.width), height_(image.height), pixels_(std::move(image.rgba)) {}

uint32_t Texture2D::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * width_ + x) * 4;
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace engine
