#pragma once

#include <string>

namespace shell {

// A digest's bytes as lower-case hexadecimal digits, two per byte.
inline std::string hexDigest(const unsigned char* digest, unsigned int size) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string out(size * 2, '0');
  for (unsigned int k = 0; k < size; ++k) {
    out[2 * k] = Digits[digest[k] >> 4];
    out[2 * k + 1] = Digits[digest[k] & 0x0F];
  }
  return out;
}

}  // namespace shell
