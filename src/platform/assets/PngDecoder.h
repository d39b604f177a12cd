#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Pixels of a decoded image: rows from the top, 4 bytes (R, G, B, A) per pixel.
struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// PNG decoding with libpng's simplified API (no longjmp through our frames). Thread-safe.
class PngDecoder {
 public:
  static bool isPng(std::string_view bytes);
  // Refused before decoding: a tiny file can declare a huge size.
  static constexpr uint64_t kMaxPixelBytes = uint64_t{256} << 20;

  // The image, or none and `error` for bytes that are not a PNG, a damaged PNG or one whose pixels would
  // take more than `maxPixelBytes`.
  static std::optional<DecodedImage> decode(std::string_view bytes, std::string* error,
                                            uint64_t maxPixelBytes = kMaxPixelBytes);
};

}  // namespace engine
