#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/assets/Asset.h"
#include "platform/assets/PngDecoder.h"
#include "platform/engine/Color.h"
#include "platform/engine/Screen.h"

namespace engine {

// An image in memory: straight-alpha RGBA pixels, rows from the top. The CPU copy is what GetPixel and
// SetPixel work on; drawing sees it as of the last Apply (every texture starts applied), the way a GPU
// copy would lag behind until uploaded.
class Texture2D : public Asset {
 public:
  static constexpr const char* kTypeName = "Texture2D";
  // The largest side a texture or render target may have: as large as the largest screen.
  static constexpr int kMaxSize = Screen::kMaxSide;
  static bool sizeAllowed(int width, int height) { return Screen::resolutionAllowed(width, height); }

  Texture2D(std::string name, DecodedImage image);
  // A transparent black, readable texture; a size below 1 becomes 1.
  Texture2D(std::string name, int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // Raw access to the CPU copy (rows from the top, 4 bytes a pixel); call Apply to make it drawn.
  std::vector<uint8_t>& mutablePixels() { return pixels_; }
  // The pixel at column x, row y counted from the top, as 0xRRGGBBAA; 0 outside the image.
  uint32_t pixel(int x, int y) const;

  // Whether the CPU may read and write the pixels (GetPixel, SetPixel, GetPixels, SetPixels).
  bool isReadable() const { return readable_; }
  void setReadable(bool readable) { readable_ = readable; }

  // Pixel access with y counted from the bottom row; coordinates outside are clamped to the edge.
  // On a texture that is not readable they log an error and read clear / write nothing.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, const Color& color);
  // Every pixel, bottom row first.
  std::vector<Color> GetPixels() const;
  // Needs width * height colours, bottom row first; anything else logs an error and changes nothing.
  bool SetPixels(const std::vector<Color>& colors);
  // New size, transparent black; a size below 1 logs an error and changes nothing.
  bool Reinitialize(int width, int height);
  // Hands the CPU copy to drawing.
  void Apply() { ++version_; }
  // Counts Applys (drawing keeps its copy while this stays the same).
  uint64_t version() const { return version_; }

 private:
  bool checkReadable(const char* operation) const;

  int width_;
  int height_;
  std::vector<uint8_t> pixels_;
  bool readable_ = true;
  uint64_t version_ = 1;
};

}  // namespace engine
