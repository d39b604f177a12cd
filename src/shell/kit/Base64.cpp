/*
 * Converts between bytes and Base64 text, with OpenSSL doing the coding and this code guarding its
 * int lengths and its padding.
 */
#include "shell/kit/Base64.h"

#include <openssl/evp.h>

#include <limits>

namespace shell {
namespace {

bool inAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

std::string Base64::encode(std::string_view bytes) {
  // Four characters for each group of three begun: 4 bytes need 8.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  // EVP_EncodeBlock takes an int length: feed it in slices of whole 3-byte groups.
  constexpr size_t kSlice = size_t{3} << 28;
  size_t written = 0;
  // Slices of whole groups keep "=" out of the middle; only the last may be padded.
  for (size_t at = 0; at < bytes.size(); at += kSlice) {
    size_t n = std::min(kSlice, bytes.size() - at);
    written += static_cast<size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                                                   reinterpret_cast<const unsigned char*>(bytes.data() + at),
                                                   static_cast<int>(n)));
  }
  out.resize(written);
  return out;
}

std::optional<std::string> Base64::decode(std::string_view text) {
  if (text.size() % 4 != 0 || text.size() / 4 * 3 > static_cast<size_t>(std::numeric_limits<int>::max()))
    return std::nullopt;
  // Counts up to three, so that a third "=" is noticed and refused.
  size_t padding = 0;
  while (padding < text.size() && padding < 3 && text[text.size() - 1 - padding] == '=') ++padding;
  if (padding > 2) return std::nullopt;
  // Needed because EVP_DecodeBlock itself tolerates surrounding white space.
  for (size_t i = 0; i + padding < text.size(); ++i)
    if (!inAlphabet(text[i])) return std::nullopt;
  std::string out(text.size() / 4 * 3, '\0');
  if (text.empty()) return out;
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // The decoder counts padding as zero bytes: "TQ==" gives 3, and taking off 2 leaves 1.
  out.resize(static_cast<size_t>(n) - padding);
  return out;
}

// Dropping the padding loses nothing, as the length implies it: 4 bytes give 6 characters.
std::string Base64::encodeUrlSafe(std::string_view bytes) {
  std::string out = encode(bytes);
  while (!out.empty() && out.back() == '=') out.pop_back();
  for (char& c : out) {
    if (c == '+') c = '-';
    else if (c == '/') c = '_';
  }
  return out;
}

}  // namespace shell
