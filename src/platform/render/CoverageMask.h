#pragma once

#include <cstdint>
#include <vector>

namespace render {

// One byte of coverage per pixel, rows from the top: what glyph pages hold. A quad drawing one paints
// its tint where the mask covers (Quad::coverage).
class CoverageMask {
 public:
  CoverageMask() = default;
  // A size below 0 becomes 0.
  CoverageMask(int width, int height)
      : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0),
        bytes_(static_cast<size_t>(width_) * height_, 0) {}

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  uint8_t* row(int fromTop) { return bytes_.data() + static_cast<size_t>(fromTop) * width_; }
  const uint8_t* row(int fromTop) const { return bytes_.data() + static_cast<size_t>(fromTop) * width_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> bytes_;
};

}  // namespace render
