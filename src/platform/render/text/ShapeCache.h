#pragma once

// HarfBuzz's results for runs of text, kept by face and text, so a label laid out again costs a lookup.
// Private to the text sources.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/text/FontFace.h"

namespace render {

struct ShapedGlyph {
  uint32_t glyph;
  uint32_t cluster;  // byte offset from the start of the run
  int32_t xAdvance, xOffset, yOffset;  // font units
};

class ShapeCache {
 public:
  // Runs, and bytes of text and glyphs, kept before the cache starts afresh; longer runs are shaped
  // each time.
  static constexpr size_t kMaxRuns = 8192;
  static constexpr size_t kMaxBytes = 4u << 20;
  static constexpr size_t kMaxRunBytes = 64u << 10;
  // The glyphs of text[begin, end) shaped with `face`; the characters just outside the run, which
  // shaping reads as context, are part of the key.
  static const std::vector<ShapedGlyph>& shape(Font::Face& face, std::string_view text, size_t begin, size_t end);
  static size_t size();
  static size_t bytes();
  static void clear();
};

}  // namespace render
