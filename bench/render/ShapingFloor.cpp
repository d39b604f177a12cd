/*
 * Splits a text into runs that one face draws, shapes each run with HarfBuzz, then walks the
 * glyphs to look up a cache entry, advance the pen and wrap. The shaping buffer, glyph cache and
 * pen list persist between calls, so later layouts reuse them and one object can't serve two
 * threads at once.
 */
#include "ShapingFloor.h"

#include <hb.h>

#include "platform/render/text/FontFace.h"

namespace bench {
namespace {

// Decodes the UTF-8 character at i and moves i past it; i must be at a lead byte. For E5 BC 80 the
// mask 0x7f >> 3 keeps 5, and two six-bit steps give U+5F00.
char32_t next(const std::string& s, size_t& i) {
  auto c = static_cast<unsigned char>(s[i]);
  int len = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
  char32_t cp = len == 1 ? c : c & (0x7f >> len);
  for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
  i += len;
  return cp;
}

}  // namespace

ShapingFloor::ShapingFloor(std::shared_ptr<render::Font> font, float fontSize, float width)
    : font_(std::move(font)), fontSize_(fontSize), width_(width), buffer_(hb_buffer_create()) {}

ShapingFloor::~ShapingFloor() { hb_buffer_destroy(buffer_); }

size_t ShapingFloor::layout(const std::string& text) {
  size_t placed = 0;
  float pen = 0, wordStart = 0;
  size_t i = 0;
  while (i < text.size()) {
    // One run: the characters the same face draws.
    size_t begin = i;
    char32_t c = next(text, i);
    render::Font::Face* face = font_->hasCharacter(c) || font_->fallbacks().empty() ? &font_->face()
                                                                                     : &font_->fallbacks()[0]->face();
    size_t end = i;
    while (end < text.size()) {
      size_t k = end;
      char32_t d = next(text, k);
      render::Font::Face* f = font_->hasCharacter(d) || font_->fallbacks().empty() ? &font_->face()
                                                                                   : &font_->fallbacks()[0]->face();
      // A space never ends a run, whichever face has it, so words of one face are shaped together.
      if (f != face && d != ' ') break;
      end = k;
    }
    i = end;
    // Reset also drops the direction and script guessed for the previous run, so they are guessed
    // anew.
    hb_buffer_reset(buffer_);
    hb_buffer_add_utf8(buffer_, text.data(), static_cast<int>(text.size()), static_cast<unsigned>(begin),
                       static_cast<int>(end - begin));
    hb_buffer_guess_segment_properties(buffer_);
    hb_shape(face->hb, buffer_, nullptr, 0);
    unsigned count = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, &count);
    float scale = fontSize_ / face->unitsPerEm;
    for (unsigned g = 0; g < count; ++g) {
      // After shaping, `codepoint` holds a glyph index, which is unique only within its face;
      // hence the face id in the upper half.
      uint64_t key = (uint64_t{face->id} << 32) | info[g].codepoint;
      auto it = cache_.find(key);
      if (it == cache_.end()) it = cache_.emplace(key, Glyph{0, 0, 1, 1}).first;
      float advance = pos[g].x_advance * scale;
      // `cluster` is a byte offset into the whole text, not the run, because the buffer was given
      // the full string with an offset.
      bool space = text[info[g].cluster] == ' ';
      if (space) wordStart = pen + advance;
      if (pen + advance > width_ && !space) pen = pen - wordStart;  // the word moves to a new line
      pens_.push_back(pen + it->second.left);
      pen += advance;
      ++placed;
    }
  }
  pens_.clear();
  return placed;
}

}  // namespace bench
