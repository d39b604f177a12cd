#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/assets/JpegDecoder.h"
#include "platform/assets/PngDecoder.h"

namespace engine {

// Decodes PNG or JPEG, told apart by their signatures; anything else is refused. Thread-safe.
class ImageDecoder {
 public:
  static std::optional<DecodedImage> decode(std::string_view bytes, std::string* error,
                                            uint64_t maxPixelBytes = JpegDecoder::kMaxPixelBytes);
};

}  // namespace engine
