/*
 * Rasterizes glyphs on first request and packs their coverage into shared pages. `get` looks up
 * face, glyph, size and synthesised style; on a miss `rasterize` loads and styles the outline,
 * checks its size against page and cache before rendering, and has `place` reserve the spot the
 * bitmap is copied to. All state sits in one Cache that grows until `clear` empties it and raises
 * the generation, after which earlier page pointers and references to stored glyphs are no longer
 * valid.
 */
#include <ft2build.h>
#include FT_OUTLINE_H

#include <cstring>
#include <deque>
#include <unordered_map>

#include "platform/engine/Debug.h"
#include "platform/render/text/GlyphAtlas.h"
#include "platform/render/text/TextLayout.h"

namespace render {
namespace {

struct Key {
  uint32_t face, glyph;
  int32_t size;
  uint8_t style;
  friend bool operator==(const Key&, const Key&) = default;
};

struct KeyHash {
  size_t operator()(const Key& k) const {
    uint64_t a = (uint64_t{k.face} << 32) | k.glyph;
    uint64_t b = (uint64_t(uint32_t(k.size)) << 8) | k.style;
    return std::hash<uint64_t>()(a * 0x9E3779B97F4A7C15ull ^ b);
  }
};

// Shelf packing: glyphs go left to right on the current shelf, a new shelf below when one is full.
struct Page {
  CoverageMask pixels{GlyphAtlas::kPageSize, GlyphAtlas::kPageSize};
  // The current shelf's top row, the height of its tallest glyph with padding, and its first free
  // column.
  int shelfY = 0, shelfHeight = 0, cursorX = 0;
};

struct Cache {
  uint64_t generation = 1;
  std::unordered_map<Key, CachedGlyph, KeyHash> glyphs;
  std::deque<Page> pages;  // a deque keeps page addresses stable as it grows
};

Cache& cache() {
  static Cache c;
  return c;
}

constexpr int kPad = 1;  // empty texels around each glyph, so bilinear sampling never reaches a neighbour

bool fitsPage(int64_t w, int64_t h) { return w + kPad <= GlyphAtlas::kPageSize && h + kPad <= GlyphAtlas::kPageSize; }

// Whether a glyph of w x h fits the last page, or a new one may be started.
bool roomFor(int w, int h) {
  const Cache& c = cache();
  if (c.pages.size() < GlyphCache::kMaxPages) return true;
  const Page& p = c.pages.back();
  if (p.cursorX + w + kPad <= GlyphAtlas::kPageSize && p.shelfY + h + kPad <= GlyphAtlas::kPageSize) return true;
  // The current shelf cannot take it, so try one below. These tests must agree with those in
  // `place`, or it would open a page past the limit.
  return p.shelfY + p.shelfHeight + h + kPad <= GlyphAtlas::kPageSize;
}

bool place(int w, int h, int& page, int& x, int& y) {
  Cache& c = cache();
  if (!fitsPage(w, h) || !roomFor(w, h)) return false;
  if (c.pages.empty()) c.pages.emplace_back();
  Page* p = &c.pages.back();
  if (p->cursorX + w + kPad > GlyphAtlas::kPageSize) {
    p->shelfY += p->shelfHeight;
    p->shelfHeight = 0;
    p->cursorX = 0;
  }
  if (p->shelfY + h + kPad > GlyphAtlas::kPageSize) {
    c.pages.emplace_back();
    p = &c.pages.back();
  }
  // A 10x12 glyph on an empty page lands at (1, 1) and leaves the cursor at 11 and the shelf 13
  // high; the next one lands at x = 12, one empty texel away.
  x = p->cursorX + kPad;
  y = p->shelfY + kPad;
  p->cursorX += w + kPad;
  p->shelfHeight = std::max(p->shelfHeight, h + kPad);
  page = static_cast<int>(c.pages.size()) - 1;
  return true;
}

CachedGlyph rasterize(Font::Face& face, uint32_t glyph, FT_F26Dot6 size, bool bold, bool italic) {
  CachedGlyph out;
  if (face.currentSize != size) {
    // At 72 dpi a point is a pixel, so `size` counts 1/64 pixels. A failure returns page -1, which
    // `get` stores, so the glyph stays blank until the cache is cleared.
    if (FT_Set_Char_Size(face.ft, 0, size, 72, 72) != 0) return out;
    face.currentSize = size;
  }
  if (FT_Load_Glyph(face.ft, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return out;
  FT_GlyphSlot slot = face.ft->glyph;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (italic) {
      FT_Matrix shear{0x10000, 0x3800, 0, 0x10000};  // about 12 degrees
      FT_Outline_Transform(&slot->outline, &shear);
    }
    if (bold) {
      // A 24th of the size, but at least half a pixel: 48 px is 3072 units and gives 128, two
      // pixels; 10 px would give 26 and is raised to 32.
      FT_Pos strength = std::max<FT_Pos>(32, size / 24);
      FT_Outline_Embolden(&slot->outline, strength);
      out.extraAdvance = strength / 64.0f;
    }
  }
  // The outline's box says how large its bitmap would be: a hostile font's outlines may lie far outside
  // their em box, and rendering them first would take gigabytes.
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    // Rounds outward to whole pixels: xMin -10 and xMax 650 give 11 - (-1) = 12.
    int64_t w = ((int64_t{box.xMax} + 63) >> 6) - (int64_t{box.xMin} >> 6);
    int64_t h = ((int64_t{box.yMax} + 63) >> 6) - (int64_t{box.yMin} >> 6);
    if (!fitsPage(w, h)) {
      engine::Debug::LogError("[GlyphCache] glyph {0} of {1} at {2} px is too large to cache ({3}x{4} pixels)", glyph,
                              face.name, size / 64, w, h);
      return out;
    }
    if (!roomFor(static_cast<int>(w), static_cast<int>(h))) {
      out.cacheFull = true;
      return out;
    }
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return out;
  const FT_Bitmap& bm = slot->bitmap;
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  // A space ends here, with page -1 but its bold advance kept.
  if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) return out;
  int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
  int page, x, y;
  // Asked again with the real bitmap size, which can differ from the outline's box; what `place`
  // then refuses is too large for any page.
  if (fitsPage(w, h) && !roomFor(w, h)) {
    out.cacheFull = true;
    return out;
  }
  if (!place(w, h, page, x, y)) {
    engine::Debug::LogError("[GlyphCache] glyph {0} of {1} at {2} px is too large to cache", glyph, face.name,
                            size / 64);
    return out;
  }
  CoverageMask& mask = cache().pages[page].pixels;
  // Copied row by row because the bitmap's pitch can be wider than w.
  for (int row = 0; row < h; ++row)
    std::memcpy(mask.row(y + row) + x, bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch, static_cast<size_t>(w));
  out.page = page;
  out.x = x;
  out.y = y;
  out.w = w;
  out.h = h;
  return out;
}

}  // namespace

const CachedGlyph& GlyphAtlas::get(Font::Face& face, uint32_t glyph, FT_F26Dot6 size, bool bold, bool italic) {
  // A style the face already has is dropped before the key is built, so bold and regular requests
  // to a bold face share one entry.
  bold = bold && !face.bold;
  italic = italic && !face.italic;
  Key key{face.id, glyph, static_cast<int32_t>(size), static_cast<uint8_t>((bold ? 1 : 0) | (italic ? 2 : 0))};
  auto& glyphs = cache().glyphs;
  auto it = glyphs.find(key);
  if (it != glyphs.end()) return it->second;
  // A `cacheFull` answer refers to this object and is overwritten by the next miss, while
  // references into the map last until `clear`.
  static CachedGlyph uncached;
  uncached = rasterize(face, glyph, size, bold, italic);
  if (uncached.cacheFull) return uncached;  // asked again once the cache is started afresh
  return glyphs.emplace(key, uncached).first->second;
}

const CoverageMask* GlyphAtlas::page(int index) {
  auto& pages = cache().pages;
  if (index < 0 || static_cast<size_t>(index) >= pages.size()) return nullptr;
  return &pages[index].pixels;
}

size_t GlyphCache::glyphCount() { return cache().glyphs.size(); }
size_t GlyphCache::pageCount() { return cache().pages.size(); }

void GlyphCache::clear() {
  cache().glyphs.clear();
  cache().pages.clear();
  ++cache().generation;
}

uint64_t GlyphCache::generation() { return cache().generation; }

// Compares addresses only and does not read through `pixels`.
bool GlyphCache::holds(const CoverageMask* pixels) {
  for (const Page& p : cache().pages)
    if (&p.pixels == pixels) return true;
  return false;
}

}  // namespace render
