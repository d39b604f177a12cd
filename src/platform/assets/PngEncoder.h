#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Texture2D;

// PNG encoding with libpng's simplified API. Deterministic: the same pixels give the same bytes.
class PngEncoder {
 public:
  // `rgba`: straight-alpha RGBA rows from the top, `width * height * 4` bytes. None and `error` for a
  // bad size or a failure inside libpng.
  static std::optional<std::string> encode(int width, int height, const uint8_t* rgba, std::string* error);
  static std::optional<std::string> encode(const Texture2D& texture, std::string* error);
  // Encodes and writes `path` (replacing it); false and `error` on failure.
  static bool write(const std::string& path, int width, int height, const uint8_t* rgba, std::string* error);
};

}  // namespace engine
