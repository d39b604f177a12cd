// Fonts made to hurt: outlines far outside their em box, and texts of more distinct large glyphs than the
// glyph cache holds.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include "platform/render/text/Font.h"
#include "platform/render/text/TextLayout.h"
#include "support/LogCapture.h"
#include "support/TrueTypeBuilder.h"

using namespace render;
using testsupport::TrueTypeGlyph;

namespace {

std::shared_ptr<Font> fontOf(std::string bytes) {
  return Font::fromBytes("hostile.ttf", std::make_shared<const std::string>(std::move(bytes)));
}

std::string characters(char32_t first, size_t count) {
  std::string s;
  for (char32_t c = first; c < first + count; ++c) {  // three-byte UTF-8 (U+0800 to U+FFFF)
    s += static_cast<char>(0xe0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    s += static_cast<char>(0x80 | (c & 0x3f));
  }
  return s;
}

TextSettings unbounded(std::shared_ptr<Font> font, float size) {
  TextSettings s;
  s.font = std::move(font);
  s.fontSize = size;
  s.box = {0, 0, 1000, 1000};
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  return s;
}

long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

TEST(HostileFont, OutlinesFarOutsideTheirBoxAreRefusedBeforeTheyAreRendered) {
  GlyphCache::clear();
  // At 21 pixels and 16 units per em, the second glyph's outline is a square of about 6,000 pixels
  // (36 MB as a bitmap); the first is an ordinary one.
  auto font = fontOf(testsupport::TrueTypeBuilder::build(
      {{0, 0, 12, 12, 14}, {-2286, -2286, 2286, 2286, 14}}, U'\u4e00', 16));
  ASSERT_TRUE(font);
  testsupport::LogCapture log;
  long before = peakKilobytes();
  TextLayout layout = TextLayout::layout(characters(0x4e00, 2), unbounded(font, 21));
  EXPECT_LT(peakKilobytes() - before, 16 * 1024) << "the outline was rendered before it was refused";
  EXPECT_EQ(layout.glyphs().size(), 1u);
  EXPECT_TRUE(log.containsError("too large to cache"));
}

TEST(HostileFont, OneLayoutCannotGrowTheGlyphCacheBeyondItsPages) {
  // 3,000 distinct glyphs of 100 pixels need about 30 pages.
  std::vector<TrueTypeGlyph> glyphs(3000, TrueTypeGlyph{0, 0, 1000, 1000, 1000});
  auto font = fontOf(testsupport::TrueTypeBuilder::build(glyphs, U'\u4e00'));
  ASSERT_TRUE(font);
  testsupport::LogCapture log;
  GlyphCache::clear();
  TextLayout all = TextLayout::layout(characters(0x4e00, 3000), unbounded(font, 100));
  EXPECT_LE(GlyphCache::pageCount(), GlyphCache::kMaxPages);
  EXPECT_GT(all.glyphs().size(), 500u);  // what fits is drawn
  EXPECT_LT(all.glyphs().size(), 3000u);
  EXPECT_TRUE(log.containsError("glyph cache is full"));

  // A layout that fills a cache already holding other glyphs starts it afresh and draws every glyph.
  log.clear();
  GlyphCache::clear();
  TextLayout first = TextLayout::layout(characters(0x4e00, 1400), unbounded(font, 100));
  ASSERT_EQ(first.glyphs().size(), 1400u);
  TextLayout second = TextLayout::layout(characters(0x4e00 + 1400, 300), unbounded(font, 100));
  EXPECT_EQ(second.glyphs().size(), 300u);
  EXPECT_FALSE(second.stale());
  EXPECT_TRUE(first.stale());
  EXPECT_LE(GlyphCache::pageCount(), GlyphCache::kMaxPages);
  EXPECT_FALSE(log.containsError("glyph cache is full"));
}
