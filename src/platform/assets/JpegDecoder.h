#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/assets/PngDecoder.h"

namespace engine {

// JPEG decoding with libturbojpeg into RGBA (alpha 255). Thread-safe.
class JpegDecoder {
 public:
  // Refused before decoding: a small file can declare a huge size.
  static constexpr uint64_t kMaxPixelBytes = PngDecoder::kMaxPixelBytes;

  static bool isJpeg(std::string_view bytes);
  // The image, or none and `error` for bytes that are not a JPEG, a damaged or truncated one, or one
  // whose pixels exceed `maxPixelBytes`.
  static std::optional<DecodedImage> decode(std::string_view bytes, std::string* error,
                                            uint64_t maxPixelBytes = kMaxPixelBytes);
};

}  // namespace engine
