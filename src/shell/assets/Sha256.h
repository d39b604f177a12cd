#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// SHA-256 digests as 64 lower-case hexadecimal digits, the form a checklist record carries.
class Sha256 {
 public:
  static constexpr size_t kHexLength = 64;

  static std::string Hex(std::string_view bytes);
  // Of a whole file, read in blocks; none when it cannot be read.
  static std::optional<std::string> OfFile(const std::string& path);
  // Whether the text has the digest's form (64 lower-case hexadecimal digits).
  static bool IsDigest(std::string_view text);
};

}  // namespace shell
