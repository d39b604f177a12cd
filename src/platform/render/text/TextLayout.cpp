/*
 * Turns a string and its settings into placed glyphs, and those into quads for a draw list. The
 * builder parses the markup, shapes each run into one flat glyph array, cuts that array into lines
 * by index, then walks the kept lines to position glyphs and link boxes. Breaking needs every run
 * shaped and placing needs every line measured, so the three stages run in that order. Placed
 * glyphs point into glyph cache pages, so a layout remembers the cache generation it was made in
 * and is made again if it is drawn after a clear.
 */
#include "platform/render/text/TextLayout.h"

#include <hb.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/Debug.h"
#include "platform/render/text/Font.h"
#include "platform/render/text/FontFace.h"
#include "platform/render/text/GlyphAtlas.h"
#include "platform/render/text/RichText.h"
#include "platform/render/text/ShapeCache.h"

namespace render {
namespace {

// Reads one character at `i`, which must be inside the string, and moves `i` past it. A bad lead
// byte, a sequence cut off by the end or a wrong continuation byte gives U+FFFD and moves on by a
// single byte, so a scan cannot stall.
char32_t decodeUtf8(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask keeps the lead byte's own bits. For E4 BD A0 the length is 3 and the mask 0x0f, so cp
  // goes 0x4, 0x13D, 0x4F60.
  char32_t cp = len == 1 ? c : c & (0x7f >> len);
  for (int k = 1; k < len; ++k) {
    unsigned char cc = byte(i + k);
    if ((cc & 0xc0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3f);
  }
  i += len;
  return cp;
}

// Larger glyphs would not fit a cache page (and nobody reads text that size).
constexpr int kMaxGlyphPixels = 960;

// Blanks are not drawn by place(), do not count in a line's width when they end it, and allow a
// break after them.
bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000 || c == 0x200B || c == 0xA0; }

// Scripts written without spaces: a line may break before and after each of their characters.
bool breaksAnywhere(char32_t c) {
  // The first range takes in kana as well as ideographs. Hangul syllables, from 0xAC00, lie
  // outside all four, so Korean text breaks at its spaces.
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x20000 && c <= 0x2FFFF);
}

// Punctuation that must not start a line.
bool noBreakBefore(char32_t c) {
  switch (c) {
    case ',': case '.': case '!': case '?': case ';': case ':': case ')': case ']': case '}':
    case 0x3001: case 0x3002: case 0xFF0C: case 0xFF01: case 0xFF1F: case 0xFF1A: case 0xFF1B:
    case 0x300D: case 0x300F: case 0xFF09: case 0x3011:
      return true;
    default:
      return false;
  }
}

// The face that draws `c`: the font's own, else the first fallback (depth first) that has it.
Font::Face* faceFor(const Font& font, char32_t c, int depth = 0) {
  if (font.hasCharacter(c)) return &font.face();
  // The test comes after the font itself was asked, so a font at depth 5 can still supply the
  // character but its fallbacks are not searched.
  if (depth > 4) return nullptr;  // fallback chains built by hand may loop
  for (const auto& fb : font.fallbacks())
    if (fb)
      if (Font::Face* f = faceFor(*fb, c, depth + 1)) return f;
  return nullptr;
}

// One glyph with its style resolved. The array of these spans all runs, and a newline is an entry
// in it too, marked by a flag and never drawn.
struct Shaped {
  Font::Face* face;
  uint32_t glyph;
  uint32_t cluster;
  float advance;  // label units
  float xOffset, yOffset;
  float size;
  bool bold, italic;
  engine::Color color;
  int link;
  bool space = false;
  bool newline = false;
  bool breakAfter = false;
};

// The range includes trailing blanks and the newline that ended the line. Blanks skipped at the
// start of a wrapped line belong to no line.
struct Line {
  size_t begin, end;  // into the shaped glyphs
  float width = 0;    // without trailing spaces
  float ascent = 0, descent = 0, height = 0;
};

// Stops input the builder cannot work with: it dereferences the font and divides by the scale. A
// font size of 0 and an empty box pass, and only the first fault found is logged.
bool validSettings(const TextSettings& s) {
  const char* fault = nullptr;
  if (!s.font) fault = "no font";
  else if (!std::isfinite(s.fontSize) || s.fontSize < 0) fault = "a font size that is negative or not a number";
  else if (!s.box.finite() || s.box.width < 0 || s.box.height < 0) fault = "a negative or non-finite rectangle";
  else if (!std::isfinite(s.pixelsPerUnit) || !(s.pixelsPerUnit > 0)) fault = "a scale that is not positive";
  else if (!std::isfinite(s.lineSpacing)) fault = "a line spacing that is not a number";
  if (!fault) return true;
  engine::Debug::LogError("[TextLayout.layout] text with {0} is not laid out", fault);
  return false;
}

}  // namespace

class TextLayoutBuilder {
 public:
  // Both references are kept, so the settings and the layout must outlive the builder. It serves
  // one run(), as nothing resets its arrays.
  TextLayoutBuilder(const TextSettings& s, TextLayout& out) : s_(s), out_(out) {}

  void run(std::string_view markup) {
    RichText rich = s_.richText ? RichText::parse(markup, s_.fontSize) : RichText::plain(markup);
    // The text must be in the layout before shaping, because runs and clusters are byte offsets
    // into it and shapeRun() reads it from there.
    out_.text_ = std::move(rich.text);
    out_.pixelsPerUnit_ = s_.pixelsPerUnit;
    for (const auto& r : rich.runs) shapeRun(r);
    breakLines();
    place();
  }

 private:
  // Splits a run into items that one face can draw and shapes each. For "ab\ncd" that is an item,
  // a newline marker and a second item.
  void shapeRun(const RichText::Run& run) {
    const std::string& text = out_.text_;
    if (run.link >= 0) {
      if (linkIds_.size() <= static_cast<size_t>(run.link)) linkIds_.resize(run.link + 1);
      linkIds_[run.link] = run.style.link;
    }
    const bool bold = run.style.bold || s_.bold, italic = run.style.italic || s_.italic;
    const Font* styled = styledFont(bold, italic);
    auto faceOf = [&](char32_t ch) {
      return styled && styled->hasCharacter(ch) ? &styled->face() : faceFor(*s_.font, ch);
    };
    size_t i = run.begin;
    while (i < run.end) {
      size_t start = i;
      char32_t c = decodeUtf8(text, i);
      if (c == '\n') {
        // The marker carries the run's size, so a blank line inside larger markup is as tall as
        // that markup, not as the label's font.
        Shaped nl{&s_.font->face(), 0, static_cast<uint32_t>(start), 0, 0, 0, sizeOf(run), false, false, {}, -1};
        nl.newline = true;
        shaped_.push_back(nl);
        continue;
      }
      // Dropped, so CRLF ends one line and a lone CR ends none.
      if (c == '\r') continue;
      Font::Face* face = faceOf(c);
      if (!face) {
        face = &s_.font->face();
        ++out_.missing_;
      }
      // Spaces and marks stay with the text around them when its face has them.
      size_t end = i;
      // With a Latin font and a fallback for ideographs, two ideographs with a space between them
      // make one item instead of three, provided the fallback has the space.
      while (end < run.end) {
        size_t next = end;
        char32_t d = decodeUtf8(text, next);
        if (d == '\n' || d == '\r') break;
        Font::Face* f = faceOf(d);
        bool keep = f == face || (isSpace(d) && face->glyphIndex(d) != 0);
        if (!keep) break;
        end = next;
      }
      shapeItem(run, face, start, end);
      i = end;
    }
  }

  // The font's own face for the style, if it has one; a missing bold italic takes bold, then italic.
  const Font* styledFont(bool bold, bool italic) const {
    // Null sends shapeRun() to the regular font and its fallbacks.
    if (!bold && !italic) return nullptr;
    if (auto f = s_.font->variant(bold, italic)) return f.get();
    if (bold && italic) {
      if (auto f = s_.font->variant(true, false)) return f.get();
      if (auto f = s_.font->variant(false, true)) return f.get();
    }
    return nullptr;
  }

  float sizeOf(const RichText::Run& run) const { return run.style.size.value_or(s_.fontSize); }

  // Converts shaping results from font units and item offsets to label units and text offsets, and
  // marks where lines may break. The cache's reference is used only within this call, since the
  // cache may start afresh on a later one.
  void shapeItem(const RichText::Run& run, Font::Face* face, size_t begin, size_t end) {
    const std::string& text = out_.text_;
    const std::vector<ShapedGlyph>& glyphs = ShapeCache::shape(*face, text, begin, end);
    const size_t count = glyphs.size();
    float size = sizeOf(run);
    // At size 16 with 2048 units per em, an advance of 1024 becomes 8 label units.
    float scale = size / face->unitsPerEm;
    bool bold = run.style.bold || s_.bold, italic = run.style.italic || s_.italic;
    engine::Color color = run.style.color.value_or(s_.color);
    // A face that is bold already gains no width. At size 24 and 2 pixels per unit the stroke is
    // 48 / 24 = 2 pixels, or 1 label unit; it is at least half a pixel.
    bool syntheticBold = bold && !face->bold;
    for (size_t g = 0; g < count; ++g) {
      const ShapedGlyph& shaped = glyphs[g];
      const auto cluster = static_cast<uint32_t>(begin + shaped.cluster);
      size_t at = cluster;
      char32_t c = decodeUtf8(text, at);
      Shaped sh{face, shaped.glyph, cluster, shaped.xAdvance * scale, shaped.xOffset * scale,
                shaped.yOffset * scale, size, bold, italic, color, run.link};
      // A synthesised bold glyph is wider by the stroke it gains.
      if (syntheticBold) sh.advance += std::max(0.5f, size * s_.pixelsPerUnit / 24.0f) / s_.pixelsPerUnit;
      sh.space = isSpace(c);
      // Several glyphs can share a cluster. Only its last one may allow a break, or a line could
      // end in the middle of a character.
      bool lastOfCluster = g + 1 == count || glyphs[g + 1].cluster != shaped.cluster;
      if (lastOfCluster && (sh.space || breaksAnywhere(c))) sh.breakAfter = true;
      // A break before this character: after the glyph before it.
      if (breaksAnywhere(c) && !noBreakBefore(c) && !shaped_.empty() && g == 0) shaped_.back().breakAfter = true;
      if (breaksAnywhere(c) && !noBreakBefore(c) && g > 0 && glyphs[g - 1].cluster != shaped.cluster)
        shaped_.back().breakAfter = true;
      // Takes back a break the previous character allowed, so a full stop stays with the ideograph
      // before it. This has to come after the marks above and before the push, while back() is
      // still the previous glyph.
      if (noBreakBefore(c) && !shaped_.empty() && !shaped_.back().space) shaped_.back().breakAfter = false;
      shaped_.push_back(sh);
    }
  }

  // Measures the glyphs in [begin, end) and appends the line. Trailing blanks are left out of the
  // width, so centred and right-aligned lines go by their visible end, but they still count
  // towards the height.
  void finishLine(size_t begin, size_t end) {
    Line line{begin, end};
    size_t last = end;
    while (last > begin && (shaped_[last - 1].space || shaped_[last - 1].newline)) --last;
    for (size_t i = begin; i < last; ++i) line.width += shaped_[i].advance;
    float scaleMax = 0;
    Font::Face* tallest = &s_.font->face();
    for (size_t i = begin; i < end; ++i) {
      const Shaped& g = shaped_[i];
      float k = g.size / g.face->unitsPerEm;
      // Ascent and descent are each the largest on the line, possibly from different faces, while
      // the line height comes from one face. Descenders are negative in the font, hence the sign.
      line.ascent = std::max(line.ascent, g.face->ascender * k);
      line.descent = std::max(line.descent, -g.face->descender * k);
      if (g.face->lineHeight * k > scaleMax) {
        scaleMax = g.face->lineHeight * k;
        tallest = g.face;
      }
    }
    if (begin == end || scaleMax == 0) {  // an empty line is as tall as the label's font
      // No glyph has raised scaleMax here, so `tallest` is still the label font's own face.
      float k = s_.fontSize / tallest->unitsPerEm;
      line.ascent = tallest->ascender * k;
      line.descent = -tallest->descender * k;
      scaleMax = tallest->lineHeight * k;
    }
    line.height = scaleMax * s_.lineSpacing;
    lines_.push_back(line);
  }

  // Greedy wrapping in one pass: `pen` is the width since the line began, `hardLine` the width
  // since the last newline, wrapping ignored. With glyphs 10 wide and a box of 50, "abc def"
  // reaches 60 at "e", so the line ends after the space and the next starts at "d" with pen 10.
  void breakLines() {
    if (shaped_.empty()) return;
    const bool wrap = s_.horizontalOverflow == HorizontalWrapMode::Wrap;
    const float width = s_.box.width;
    size_t lineStart = 0;
    float pen = 0, hardLine = 0;
    ptrdiff_t lastBreak = -1;
    for (size_t i = 0; i < shaped_.size(); ++i) {
      const Shaped& g = shaped_[i];
      if (g.newline) {
        finishLine(lineStart, i + 1);
        lineStart = i + 1;
        pen = 0;
        lastBreak = -1;
        out_.preferredWidth_ = std::max(out_.preferredWidth_, hardLine);
        hardLine = 0;
        continue;
      }
      hardLine += g.advance;
      // Blanks may hang past the edge without causing a break. Each line takes at least one glyph
      // even in a box narrower than it, and the small tolerance absorbs rounding when the box is
      // exactly as wide as the text.
      if (wrap && !g.space && i > lineStart && pen + g.advance > width + 1e-3f) {
        // Without an earlier break on this line the word itself is cut, just before glyph i.
        size_t end = lastBreak >= static_cast<ptrdiff_t>(lineStart) ? static_cast<size_t>(lastBreak) + 1 : i;
        finishLine(lineStart, end);
        lineStart = end;
        while (lineStart < i && shaped_[lineStart].space) ++lineStart;  // a wrapped line starts at its word
        pen = 0;
        // Glyphs after the break were already passed over, so their width moves to the new line.
        // None of them allows a break, as lastBreak was the latest one.
        for (size_t k = lineStart; k < i; ++k) pen += shaped_[k].advance;
        lastBreak = -1;
      }
      pen += g.advance;
      if (g.breakAfter) lastBreak = static_cast<ptrdiff_t>(i);
    }
    out_.preferredWidth_ = std::max(out_.preferredWidth_, hardLine);
    // Text ending in a newline gets one more, empty line: "a\n" has two.
    if (lineStart < shaped_.size() || shaped_.back().newline) finishLine(lineStart, shaped_.size());
  }

  void place() {
    // Lines kept: all of them, or those that fit the height entirely.
    float total = 0;
    size_t kept = 0;
    for (const Line& line : lines_) {
      // The line's ink must fit as well as its spacing. With line height 10, ascent plus descent
      // 14 and a box of 24, the second line ends at 10 + 14 = 24 and is kept; the third would end
      // at 34.
      float bottom = total + std::max(line.height, line.ascent + line.descent);
      if (s_.verticalOverflow == VerticalWrapMode::Truncate && bottom > s_.box.height + 1e-3f) break;
      total += line.height;
      ++kept;
    }
    // Every line counts here, truncated or not, so the preferred height tells how much room the
    // whole text needs.
    for (const Line& line : lines_) out_.preferredHeight_ += line.height;
    out_.truncated_ = kept < lines_.size();
    out_.lineCount_ = static_cast<int>(lines_.size());
    if (kept == 0) return;

    // Relies on TextAnchor listing three columns per row: MiddleRight is 5, so column 2, row 1.
    int column = static_cast<int>(s_.alignment) % 3, row = static_cast<int>(s_.alignment) / 3;
    // With y up, a box from 0 to 100 and 40 of text, the middle row starts at 70 and leaves 30
    // above and below.
    float top = row == 0 ? s_.box.yMax()
                         : row == 1 ? s_.box.y + (s_.box.height + total) / 2 : s_.box.y + total;
    float ppu = s_.pixelsPerUnit;
    std::vector<int> linkSlots;  // rich-text link element -> index in links
    for (size_t l = 0; l < kept; ++l) {
      const Line& line = lines_[l];
      float baseline = top - line.ascent;
      float x = column == 0 ? s_.box.x : column == 1 ? s_.box.x + (s_.box.width - line.width) / 2
                                                     : s_.box.xMax() - line.width;
      float pen = x;
      for (size_t i = line.begin; i < line.end; ++i) {
        const Shaped& g = shaped_[i];
        if (g.newline) continue;
        // Done before the size and blank tests, so spaces inside a link can be hit too, and the
        // link's slot is set by the time the glyph reads it.
        if (g.link >= 0) addLinkBox(linkSlots, g, pen, baseline, line);
        // FreeType sizes count 64ths of a pixel: 16.5 pixels is 1056. The cap keeps the product
        // within the integer type.
        auto size26 = static_cast<FT_F26Dot6>(std::llround(std::min(g.size * ppu, 1e6f) * 64.0));
        if (size26 > kMaxGlyphPixels * 64) {
          if (!tooLargeLogged_)
            engine::Debug::LogError("[TextLayout.layout] glyphs of {0} pixels are not drawn (at most {1})",
                                    size26 / 64, kMaxGlyphPixels);
          tooLargeLogged_ = true;
        } else if (size26 >= 64 && !g.space) {
          // Blanks and glyphs under one pixel do not get here; they move the pen without taking
          // room in the cache.
          const CachedGlyph& cg = GlyphAtlas::get(*g.face, g.glyph, size26, g.bold, g.italic);
          if (cg.cacheFull) ++leftOut_;
          if (const CoverageMask* page = GlyphAtlas::page(cg.page)) {
            PlacedGlyph pg;
            pg.page = page;
            float P = static_cast<float>(GlyphAtlas::kPageSize);
            // Cache rows count down from the top while v runs up, so the glyph's lower edge gives
            // v. On a 1024 page, y 0 and height 256 give v 0.75 to 1.
            pg.texels = {cg.x / P, 1.0f - (cg.y + cg.h) / P, cg.w / P, cg.h / P};
            float gx = pen + g.xOffset + cg.left / ppu, gTop = baseline + g.yOffset + cg.top / ppu;
            pg.box = {gx, gTop - cg.h / ppu, cg.w / ppu, cg.h / ppu};
            pg.color = g.color;
            pg.link = g.link >= 0 ? linkSlots[g.link] : -1;
            pg.cluster = g.cluster;
            out_.glyphs_.push_back(pg);
          }
        }
        pen += g.advance;
      }
      top -= line.height;
    }
  }

  // Widens the link's box on this line, or starts one at its first glyph there. Links are numbered
  // as their first glyph is placed, so a link found only on truncated lines is not listed.
  void addLinkBox(std::vector<int>& slots, const Shaped& g, float pen, float baseline, const Line& line) {
    if (slots.size() <= static_cast<size_t>(g.link)) slots.resize(g.link + 1, -1);
    if (slots[g.link] < 0) {
      slots[g.link] = static_cast<int>(out_.links_.size());
      out_.links_.push_back({linkIdOf(g.link), {}});
      lastLinkLine_.push_back(nullptr);
    }
    int slot = slots[g.link];
    TextLink& link = out_.links_[slot];
    Rect box{pen, baseline - line.descent, g.advance, line.ascent + line.descent};
    // Lines are compared by address, which holds because no line is added once place() runs.
    if (lastLinkLine_[slot] == &line && !link.boxes.empty()) {
      Rect& b = link.boxes.back();
      float x0 = std::min(b.x, box.x), x1 = std::max(b.xMax(), box.xMax());
      b.x = x0;
      b.width = x1 - x0;
    } else {
      link.boxes.push_back(box);
      lastLinkLine_[slot] = &line;
    }
  }

  std::string linkIdOf(int element) const {
    return static_cast<size_t>(element) < linkIds_.size() ? linkIds_[element] : std::string();
  }

  const TextSettings& s_;
  TextLayout& out_;
  std::vector<Shaped> shaped_;
  std::vector<Line> lines_;
  std::vector<const Line*> lastLinkLine_;  // per link: the line its last box is on
  std::vector<std::string> linkIds_;       // per link element of the markup
  bool tooLargeLogged_ = false;

 public:
  int leftOut_ = 0;  // glyphs the full glyph cache had no room for
};

TextLayout TextLayout::layout(std::string_view text, const TextSettings& settings) {
  if (!validSettings(settings)) return {};
  // A layout's glyphs all live in one generation of the cache: it is started afresh between layouts
  // when full, or when one layout fills it, and that layout is made again from the start. What a single
  // layout cannot fit in the whole cache is left out.
  if (GlyphCache::pageCount() >= GlyphCache::kMaxPages) GlyphCache::clear();
  // `fresh` means this attempt began with an empty cache. Glyphs left out then cannot fit at all;
  // otherwise the cache is cleared and the text laid out once more, so there are at most two
  // attempts.
  for (bool fresh = GlyphCache::glyphCount() == 0;; fresh = true) {
    TextLayout out;
    // Read after any clear, so it names the generation the builder's pages come from.
    out.cacheGeneration_ = GlyphCache::generation();
    out.source_ = std::string(text);
    out.settings_ = settings;
    TextLayoutBuilder builder(settings, out);
    builder.run(text);
    if (builder.leftOut_ == 0) return out;
    if (fresh) {
      engine::Debug::LogError("[TextLayout.layout] the glyph cache is full: {0} glyphs of this text are not drawn",
                              builder.leftOut_);
      return out;
    }
    GlyphCache::clear();
  }
}

// Where boxes of two links overlap, the one with the lower index wins.
int TextLayout::linkAt(glm::vec2 point) const {
  for (size_t i = 0; i < links_.size(); ++i)
    for (const Rect& box : links_[i].boxes)
      if (box.contains(point)) return static_cast<int>(i);
  return -1;
}

// A layout without glyphs points to no page, so a clear does not affect it.
bool TextLayout::stale() const { return !glyphs_.empty() && cacheGeneration_ != GlyphCache::generation(); }

int TextLayout::appendQuads(DrawList& list, const TextPlacement& p) const {
  // The new layout carries the current generation, so this goes one level deep. It is thrown away
  // afterwards, and the next call pays for it again.
  if (stale()) return layout(source_, settings_).appendQuads(list, p);  // its pages are gone
  const float ppu = pixelsPerUnit_;
  // Drawn at the size it was rasterized at, unrotated: glyphs land on whole pixels, texel for pixel.
  const bool pixelExact = p.xAxis.y == 0.0f && p.yAxis.x == 0.0f && std::fabs(p.xAxis.x - ppu) <= 1e-3f * ppu &&
                          std::fabs(p.yAxis.y - ppu) <= 1e-3f * ppu;
  size_t before = list.size();
  for (const PlacedGlyph& g : glyphs_) {
    Quad q;
    if (pixelExact) {
      // Rounding the size undoes the division by ppu in place(), giving back the glyph's pixel
      // size in the cache.
      float x = std::round(p.origin.x + g.box.x * ppu), y = std::round(p.origin.y + g.box.y * ppu);
      float w = std::round(g.box.width * ppu), h = std::round(g.box.height * ppu);
      q = Quad::axisAligned({x, y, w, h});
      q.pointSample = true;
    } else {
      auto at = [&](float x, float y) { return p.origin + x * p.xAxis + y * p.yAxis; };
      q.corners = {at(g.box.x, g.box.y), at(g.box.x, g.box.yMax()), at(g.box.xMax(), g.box.yMax()),
                   at(g.box.xMax(), g.box.y)};
    }
    q.coverage = g.page;
    q.uv = g.texels;
    q.color = {g.color.r * p.tint.r, g.color.g * p.tint.g, g.color.b * p.tint.b, g.color.a * p.tint.a};
    q.clip = p.clip;
    q.key = p.key;
    q.effect = p.effect;
    list.add(q);
  }
  return static_cast<int>(list.size() - before);
}

}  // namespace render
