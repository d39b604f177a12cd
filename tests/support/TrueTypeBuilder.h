#pragma once

// Writes small TrueType fonts for tests: every glyph one rectangle, wherever the test wants it (inside
// its em box or far outside), each mapped from one character.

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct TrueTypeGlyph {
  int16_t xMin, yMin, xMax, yMax;  // font units
  uint16_t advance;
};

class TrueTypeBuilder {
 public:
  // Glyph i + 1 draws glyphs[i] and is mapped from the character firstChar + i (glyph 0 is the empty
  // missing glyph).
  static std::string build(const std::vector<TrueTypeGlyph>& glyphs, char32_t firstChar, uint16_t unitsPerEm = 1000) {
    const auto count = static_cast<uint16_t>(glyphs.size() + 1);
    std::string glyf, loca, hmtx;
    put32(loca, 0);
    put16(hmtx, unitsPerEm / 2), put16(hmtx, 0);
    put32(loca, 0);  // glyph 0: no outline
    for (const auto& g : glyphs) {
      put16(glyf, 1);  // one contour
      put16(glyf, static_cast<uint16_t>(g.xMin)), put16(glyf, static_cast<uint16_t>(g.yMin));
      put16(glyf, static_cast<uint16_t>(g.xMax)), put16(glyf, static_cast<uint16_t>(g.yMax));
      put16(glyf, 3);                            // the contour ends at point 3
      put16(glyf, 0);                            // no instructions
      for (int i = 0; i < 4; ++i) glyf += '\x01';  // on-curve, coordinates as 16-bit deltas
      const int16_t xs[] = {g.xMin, g.xMin, g.xMax, g.xMax}, ys[] = {g.yMin, g.yMax, g.yMax, g.yMin};
      int16_t x = 0, y = 0;
      for (int16_t v : xs) put16(glyf, static_cast<uint16_t>(v - x)), x = v;
      for (int16_t v : ys) put16(glyf, static_cast<uint16_t>(v - y)), y = v;
      put32(loca, static_cast<uint32_t>(glyf.size()));
      put16(hmtx, g.advance), put16(hmtx, static_cast<uint16_t>(g.xMin));
    }

    std::string head;
    put32(head, 0x00010000), put32(head, 0x00010000), put32(head, 0), put32(head, 0x5F0F3CF5);
    put16(head, 0x000B), put16(head, unitsPerEm);
    for (int i = 0; i < 4; ++i) put32(head, 0);  // created, modified
    put16(head, static_cast<uint16_t>(-32768)), put16(head, static_cast<uint16_t>(-32768));
    put16(head, 32767), put16(head, 32767);
    put16(head, 0), put16(head, 8), put16(head, 2), put16(head, 1), put16(head, 0);  // long loca offsets

    std::string hhea;
    put32(hhea, 0x00010000);
    put16(hhea, static_cast<uint16_t>(unitsPerEm * 8 / 10)), put16(hhea, static_cast<uint16_t>(-(unitsPerEm * 2 / 10)));
    put16(hhea, 0), put16(hhea, unitsPerEm), put16(hhea, 0), put16(hhea, 0), put16(hhea, unitsPerEm);
    put16(hhea, 1), put16(hhea, 0), put16(hhea, 0);
    for (int i = 0; i < 5; ++i) put16(hhea, 0);
    put16(hhea, count);

    std::string maxp;
    put32(maxp, 0x00010000), put16(maxp, count), put16(maxp, 4), put16(maxp, 1);
    for (int i = 0; i < 2; ++i) put16(maxp, 0);
    put16(maxp, 2);
    for (int i = 0; i < 8; ++i) put16(maxp, 0);

    std::string cmap;  // one format 12 table (Windows, full Unicode): a single group
    put16(cmap, 0), put16(cmap, 1), put16(cmap, 3), put16(cmap, 10), put32(cmap, 12);
    put16(cmap, 12), put16(cmap, 0), put32(cmap, 28), put32(cmap, 0), put32(cmap, 1);
    put32(cmap, static_cast<uint32_t>(firstChar)), put32(cmap, static_cast<uint32_t>(firstChar + glyphs.size() - 1));
    put32(cmap, 1);

    struct Table {
      const char* tag;
      const std::string* data;
    } tables[] = {{"cmap", &cmap}, {"glyf", &glyf}, {"head", &head}, {"hhea", &hhea},
                  {"hmtx", &hmtx}, {"loca", &loca}, {"maxp", &maxp}};  // sorted by tag
    const uint16_t n = 7;
    std::string out;
    put32(out, 0x00010000), put16(out, n), put16(out, 64), put16(out, 2), put16(out, n * 16 - 64);
    uint32_t offset = 12 + 16 * n;
    for (const auto& t : tables) {
      out.append(t.tag, 4);
      put32(out, 0);  // checksum: FreeType and HarfBuzz do not check it
      put32(out, offset), put32(out, static_cast<uint32_t>(t.data->size()));
      offset += (static_cast<uint32_t>(t.data->size()) + 3) & ~3u;
    }
    for (const auto& t : tables) {
      out += *t.data;
      out.append((4 - t.data->size() % 4) % 4, '\0');
    }
    return out;
  }

 private:
  static void put16(std::string& s, uint16_t v) { s += static_cast<char>(v >> 8), s += static_cast<char>(v & 0xff); }
  static void put32(std::string& s, uint32_t v) { put16(s, static_cast<uint16_t>(v >> 16)), put16(s, static_cast<uint16_t>(v)); }
};

}  // namespace testsupport
