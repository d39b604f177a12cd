#pragma once

// Rasterized glyphs packed into pages; private to the text sources (GlyphCache is the public face).

#include <cstdint>

#include "platform/render/CoverageMask.h"
#include "platform/render/text/FontFace.h"

namespace render {

struct CachedGlyph {
  int page = -1;              // -1: nothing to draw (a space)
  int x = 0, y = 0, w = 0, h = 0;  // in the page, rows from the top
  int left = 0, top = 0;      // bitmap's offset from the pen: right, and up to its top row
  float extraAdvance = 0;     // pixels a synthesised bold adds to the advance
  bool cacheFull = false;     // not drawn: the cache has no room left for it (never cached itself)
};

class GlyphAtlas {
 public:
  // `size` in 26.6 pixels. Bold and italic are synthesised only when the face lacks them. A glyph whose
  // outline would not fit a page is refused (logged) before it is rendered; when the cache holds
  // GlyphCache::kMaxPages pages and the glyph fits none of them, the answer is `cacheFull`.
  static const CachedGlyph& get(Font::Face& face, uint32_t glyph, FT_F26Dot6 size, bool bold, bool italic);
  static const CoverageMask* page(int index);
  static constexpr int kPageSize = 1024;
};

}  // namespace render
