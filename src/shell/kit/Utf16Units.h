#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

// Walks UTF-8 text as the UTF-16 code units it stands for. A byte that starts no valid sequence is one
// U+FFFD; an encoded surrogate (ED A0..BF xx, as lone surrogates travel in UTF-8) is that code unit.
class Utf16Units {
 public:
  struct Char {
    size_t offset = 0;     // first byte in the text
    size_t size = 1;       // bytes
    uint32_t codePoint = 0;
    // A character outside the Basic Multilingual Plane is two units (a surrogate pair).
    int units() const { return codePoint >= 0x10000 ? 2 : 1; }
    bool isSurrogate() const { return codePoint >= 0xD800 && codePoint <= 0xDFFF; }
  };

  // The character that starts at `offset` (which must be inside the text).
  static Char at(std::string_view text, size_t offset) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    Char c{offset, 1, 0xFFFD};
    unsigned char b = s[offset];
    if (b < 0x80) {
      c.codePoint = b;
      return c;
    }
    size_t size;
    uint32_t cp;
    uint32_t min;
    if (b >= 0xC2 && b <= 0xDF) {
      size = 2, cp = b & 0x1Fu, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      size = 3, cp = b & 0x0Fu, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      size = 4, cp = b & 0x07u, min = 0x10000;
    } else {
      return c;
    }
    if (offset + size > n) return c;
    for (size_t i = 1; i < size; ++i) {
      unsigned char t = s[offset + i];
      if ((t & 0xC0) != 0x80) return c;
      cp = (cp << 6) | (t & 0x3Fu);
    }
    if (cp < min || cp > 0x10FFFF) return c;
    c.size = size;
    c.codePoint = cp;
    return c;
  }

  // Calls visit(Char) for every character.
  template <class Visit>
  static void forEach(std::string_view text, Visit&& visit) {
    for (size_t i = 0; i < text.size();) {
      Char c = at(text, i);
      visit(c);
      i += c.size;
    }
  }

  // Appends a code point (surrogates included, as lone ones are written) as UTF-8.
  static void append(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
};

}  // namespace shell
