#pragma once

#include <cstdint>
#include <vector>

#include "platform/assets/Asset.h"
#include "platform/assets/PngDecoder.h"

namespace engine {

// An image in memory: RGBA pixels, rows from the top.
class Texture2D : public Asset {
 public:
  static constexpr const char* kTypeName = "Texture2D";

  Texture2D(std::string name, DecodedImage image);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // The pixel at column x, row y counted from the top, as 0xRRGGBBAA; 0 outside the image.
  uint32_t pixel(int x, int y) const;

 private:
  int width_;
  int height_;
  std::vector<uint8_t> pixels_;
};

}  // namespace engine
