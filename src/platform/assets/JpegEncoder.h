#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

class Texture2D;

// JPEG encoding with libturbojpeg (4:2:0 chroma, alpha dropped). Thread-safe.
class JpegEncoder {
 public:
  // `rgba`: RGBA rows from the top, `width * height * 4` bytes; quality 1 to 100. None and `error` for a
  // bad size or quality or a failure inside libturbojpeg.
  static std::optional<std::string> encode(int width, int height, const uint8_t* rgba, int quality, std::string* error);
  static std::optional<std::string> encode(const Texture2D& texture, int quality, std::string* error);
};

}  // namespace engine
