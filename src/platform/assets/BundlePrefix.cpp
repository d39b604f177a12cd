#include "platform/assets/BundlePrefix.h"

#include <vector>

namespace engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes UTF-8 strictly: a byte that does not start a well-formed sequence (overlong, surrogate,
// truncated, out of range) becomes U+FFFD and decoding goes on with the next byte.
std::vector<char32_t> codePoints(std::string_view text) {
  static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    // Continuation bytes needed after the lead byte; 4 marks a byte that cannot lead.
    size_t extra = lead < 0x80             ? 0
                   : (lead & 0xE0) == 0xC0 ? 1
                   : (lead & 0xF0) == 0xE0 ? 2
                   : (lead & 0xF8) == 0xF0 ? 3
                                           : 4;
    static constexpr unsigned char kLeadMask[] = {0x7F, 0x1F, 0x0F, 0x07, 0};
    char32_t cp = lead & kLeadMask[extra];
    bool ok = extra < 4 && i + extra < text.size();
    for (size_t k = 1; ok && k <= extra; ++k) {
      auto c = static_cast<unsigned char>(text[i + k]);
      ok = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (ok) ok = cp >= kMinimum[extra] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    if (!ok) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

}  // namespace

uint64_t BundlePrefix::length(std::string_view bundleName) {
  uint64_t units = 0;
  for (char32_t cp : codePoints(bundleName)) units += cp >= 0x10000 ? 2 : 1;
  return units * 2;
}

std::string BundlePrefix::bytes(std::string_view bundleName) {
  std::string out;
  auto put = [&out](char16_t unit) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
  };
  for (char32_t cp : codePoints(bundleName)) {
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put(static_cast<char16_t>(0xD800 + (cp >> 10)));
      put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      put(static_cast<char16_t>(cp));
    }
  }
  return out;
}

}  // namespace engine
