#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// AES in ECB mode with PKCS#7 padding, on OpenSSL's EVP ciphers; the key's length (16, 24 or 32 bytes)
// picks AES-128, -192 or -256. Failures give none and say why in `error`.
class AesEcb {
 public:
  static std::optional<std::string> encrypt(std::string_view plain, std::string_view key, std::string* error);
  static std::optional<std::string> decrypt(std::string_view cipher, std::string_view key, std::string* error);
};

}  // namespace shell
