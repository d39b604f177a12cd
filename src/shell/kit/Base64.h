#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// Standard Base64 ("+", "/", "=" padding) on OpenSSL's block coder.
class Base64 {
 public:
  static std::string encode(std::string_view bytes);
  // None for text that is not canonical Base64: a length that is not a multiple of 4, a character
  // outside the alphabet, padding anywhere but the end, or more than two padding characters.
  static std::optional<std::string> decode(std::string_view text);
  // The URL-safe form: "-" for "+", "_" for "/", no padding.
  static std::string encodeUrlSafe(std::string_view bytes);
};

}  // namespace shell
