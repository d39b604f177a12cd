#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/engine/Color.h"
#include "platform/engine/EnumNames.h"
#include "platform/render/DrawList.h"
#include "platform/render/Rect.h"

namespace render {

class Font;

enum class TextAnchor : uint8_t {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};
inline constexpr auto kTextAnchorNames = engine::enumNames<TextAnchor>({
    {"UpperLeft", TextAnchor::UpperLeft},   {"UpperCenter", TextAnchor::UpperCenter},   {"UpperRight", TextAnchor::UpperRight},
    {"MiddleLeft", TextAnchor::MiddleLeft}, {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
    {"LowerLeft", TextAnchor::LowerLeft},   {"LowerCenter", TextAnchor::LowerCenter},   {"LowerRight", TextAnchor::LowerRight},
});
// Wrap: lines break at spaces (or between characters of scripts without spaces, and inside a word
// longer than the box) to fit the width. Overflow: lines break only at newlines.
enum class HorizontalWrapMode : uint8_t { Wrap, Overflow };
inline constexpr auto kHorizontalWrapModeNames = engine::enumNames<HorizontalWrapMode>(
    {{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}});
// Truncate: lines that do not fit the height entirely are left out. Overflow: every line is kept.
enum class VerticalWrapMode : uint8_t { Truncate, Overflow };
inline constexpr auto kVerticalWrapModeNames = engine::enumNames<VerticalWrapMode>(
    {{"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}});

struct TextSettings {
  std::shared_ptr<Font> font;
  float fontSize = 14.0f;              // label units
  engine::Color color = engine::Color::white();
  bool richText = true;
  bool bold = false;                   // the label's own style, under the markup's
  bool italic = false;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  float lineSpacing = 1.0f;            // times the font's line height
  Rect box;                            // the label's rectangle, label units, y up
  // Target pixels per label unit: glyphs are rasterized at fontSize * pixelsPerUnit pixels, so that
  // text drawn at that scale is sharp.
  float pixelsPerUnit = 1.0f;
};

// One glyph placed in the label's units.
struct PlacedGlyph {
  const CoverageMask* page = nullptr;  // glyph cache page holding the glyph's coverage
  Rect texels;                         // its part of the page, normalised, v up (as Quad::uv)
  Rect box;                            // where it goes, label units, y up
  engine::Color color;
  int link = -1;                       // index into TextLayout::links(), or -1
  uint32_t cluster = 0;                // byte offset of its character in TextLayout::text()
};

struct TextLink {
  std::string id;
  std::vector<Rect> boxes;             // one per line it spans, label units
};

// Where laid-out text goes in a target: target = origin + x * xAxis + y * yAxis for a point (x, y) in
// label units.
struct TextPlacement {
  glm::vec2 origin{0.0f};
  glm::vec2 xAxis{1.0f, 0.0f};
  glm::vec2 yAxis{0.0f, 1.0f};
  engine::Color tint = engine::Color::white();  // multiplied into every glyph's colour
  std::optional<Rect> clip;                     // target pixels
  SortKey key;
  QuadEffect effect = QuadEffect::None;
};

// Shaped, wrapped and aligned text. Glyphs come from the glyph cache (GlyphCache), which keeps them
// across layouts; a layout points into it and stays valid until the cache is cleared.
class TextLayout {
 public:
  // Bad settings (no font, a non-finite or negative box, size or scale) give an empty layout and an
  // error log line.
  static TextLayout layout(std::string_view text, const TextSettings& settings);

  // The text without markup.
  const std::string& text() const { return text_; }
  const std::vector<PlacedGlyph>& glyphs() const { return glyphs_; }
  const std::vector<TextLink>& links() const { return links_; }
  int lineCount() const { return lineCount_; }
  // Size the text needs: its widest line (without wrapping) and its lines' height, label units.
  float preferredWidth() const { return preferredWidth_; }
  float preferredHeight() const { return preferredHeight_; }
  // Whether lines were left out by VerticalWrapMode::Truncate.
  bool truncated() const { return truncated_; }
  // Characters with no glyph in the font or any fallback (drawn as the font's missing-glyph box).
  int missingCount() const { return missing_; }

  // Whether the glyph cache was cleared since this layout was made: its glyphs' pages are gone. A stale
  // layout still draws right (appendQuads lays the text out afresh each time), but its owner should lay
  // it out again to draw it cheaply.
  bool stale() const;

  // The index of the link under `point` (label units), or -1.
  int linkAt(glm::vec2 point) const;
  // One quad per visible glyph. Returns how many it added.
  int appendQuads(DrawList& list, const TextPlacement& placement) const;

 private:
  friend class TextLayoutBuilder;
  std::string text_;
  std::vector<PlacedGlyph> glyphs_;
  std::vector<TextLink> links_;
  int lineCount_ = 0;
  float preferredWidth_ = 0;
  float preferredHeight_ = 0;
  bool truncated_ = false;
  int missing_ = 0;
  float pixelsPerUnit_ = 1.0f;
  uint64_t cacheGeneration_ = 0;
  // What it was made from, to draw it again once stale.
  std::string source_;
  TextSettings settings_;
};

// The glyph cache shared by every font: rasterized glyphs by face, glyph, pixel size and synthesised
// style, packed into pages of 1024x1024 bytes of coverage. It never holds more than kMaxPages pages: when full, the next
// layout starts it afresh, and so does a layout that fills it (that layout is then made again), so text
// in many sizes, or one text of many large glyphs, cannot grow it without bound. Main thread only.
class GlyphCache {
 public:
  static constexpr size_t kMaxPages = 16;
  static size_t glyphCount();
  static size_t pageCount();
  // Drops every glyph; layouts made before are stale() from then on.
  static void clear();
  // Counts clears.
  static uint64_t generation();
  // Whether `pixels` is one of the cache's pages.
  static bool holds(const CoverageMask* pixels);
};

}  // namespace render
