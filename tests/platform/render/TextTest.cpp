/*
 * Checks text from markup to pixels: RichText splits markup into styled runs, TextLayout shapes
 * and places them with a Font and its fallbacks, and appendQuads turns the placed glyphs into
 * quads for the rasterizer. GlyphCache and ShapeCache are shared by all layouts in the process, so
 * the cache tests clear them or compare sizes before and after instead of expecting fixed totals.
 * Expected sizes are mostly given as relations or bounds, and golden images cover the final look.
 * The fonts are read from fixed system paths, so the tests need those files installed.
 */
#include <gtest/gtest.h>

#include "platform/assets/EntryDecoder.h"
#include "platform/assets/Font.h"
#include "platform/engine/Files.h"
#include "platform/render/SpriteMesh.h"
#include "platform/render/text/Font.h"
#include "platform/render/text/RichText.h"
#include "platform/render/text/ShapeCache.h"
#include "platform/render/text/TextLayout.h"
#include "RenderTestSupport.h"
#include "support/LogCapture.h"

using namespace render;

namespace {

// A file that cannot be read fails the test but still gives an asset with empty bytes, so callers
// always get a non-null pointer.
std::shared_ptr<engine::Font> fontAsset(const std::string& name, const char* path) {
  auto bytes = engine::files::read(path);
  EXPECT_TRUE(bytes) << path;
  return std::make_shared<engine::Font>(name, std::make_shared<const std::string>(bytes.value_or("")));
}

// DejaVu Sans falling back on Droid Sans Fallback for Chinese.
struct Fonts {
  // Members are initialised in the order they are declared: latin's initialiser uses chinese, and
  // font is made from latin, so the three must stay in this order.
  std::shared_ptr<engine::Font> chinese = fontAsset("DroidSansFallback", rendertest::kChineseFont);
  std::shared_ptr<engine::Font> latin = [this] {
    auto f = fontAsset("DejaVuSans", rendertest::kLatinFont);
    f->addFallback(chinese);
    return f;
  }();
  // Made after the fallback has been added, so the drawing font has the whole chain.
  std::shared_ptr<Font> font = Font::of(*latin);
};

// The font may be null and the box or size invalid; nothing is checked here, which lets the
// bad-settings test build its cases with it.
TextSettings settings(const std::shared_ptr<Font>& font, Rect box, float size = 20) {
  TextSettings s;
  s.font = font;
  s.fontSize = size;
  s.box = box;
  return s;
}

}  // namespace

// The run count follows changes of style, not tags: "<b>bold</b> and <i>it</i>" gives "bold", "
// and " and "it". Markup that is not understood stays in the text as written, and tags around
// nothing leave no run.
TEST(RichText, ParsesTheMarkupItKnowsAndKeepsTheRest) {
  struct Case {
    const char* markup;
    const char* text;
    size_t runs;
  } cases[] = {
      {"plain", "plain", 1},
      {"<b>bold</b> and <i>it</i>", "bold and it", 3},
      {"<color=#ff0000>red</color>", "red", 1},
      {"<color=red>r</color><color=#0f08>g</color>", "rg", 2},
      {"<size=30>big</size>", "big", 1},
      {"<link=shop>buy</link> now", "buy now", 2},
      {"<a href=\"x\">go</a>", "go", 1},
      {"<u>kept</u>", "<u>kept</u>", 1},                // not a tag we know
      {"</b>stray", "</b>stray", 1},                    // closing without opening
      {"a < b <b>c</b>", "a < b c", 2},
      {"<color=#zzzzzz>x</color>", "<color=#zzzzzz>x</color>", 1},
      {"<b>open", "open", 1},
      {"", "", 0},
      {"<b></b>", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markup);
    // 20 is the base size that relative size tags start from.
    RichText r = RichText::parse(c.markup, 20);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.runs.size(), c.runs);
  }
  RichText r = RichText::parse("<color=#102030><b>A<i>B</i></b></color><size=50%>C</size><size=+4>D</size>"
                               "<link=\"l1\">E<b>F</b></link><a href=l2>G</a>", 20);
  // Runs A to G, one letter each. This has to stop the test on failure, since the lines below
  // index up to 6.
  ASSERT_EQ(r.runs.size(), 7u);
  EXPECT_TRUE(r.runs[0].style.bold);
  EXPECT_FALSE(r.runs[0].style.italic);
  // The green byte of #102030 is 0x20, so 32 / 255.
  EXPECT_NEAR(r.runs[0].style.color->g, 0x20 / 255.0f, 1e-6);
  EXPECT_TRUE(r.runs[1].style.italic && r.runs[1].style.bold);
  // 50% of the base 20; the next run adds 4 to the same base, not to this 10, because the first
  // size tag is already closed.
  EXPECT_EQ(r.runs[2].style.size, 10.0f);
  EXPECT_EQ(r.runs[3].style.size, 24.0f);
  EXPECT_EQ(r.runs[4].style.link, "l1");
  EXPECT_EQ(r.runs[5].link, r.runs[4].link);  // one link element across a style change
  EXPECT_TRUE(r.runs[5].style.bold);
  EXPECT_EQ(r.runs[6].style.link, "l2");
  // A separate element gets a number of its own.
  EXPECT_NE(r.runs[6].link, r.runs[4].link);
}

TEST(Text, FallbackFontsDrawWhatThePrimaryLacks) {
  Fonts f;
  ASSERT_TRUE(f.font);
  ASSERT_EQ(f.font->fallbacks().size(), 1u);
  EXPECT_FALSE(f.font->hasCharacter(U'世'));
  EXPECT_TRUE(f.font->fallbacks()[0]->hasCharacter(U'世'));
  TextLayout withFallback = TextLayout::layout("Hello 世界", settings(f.font, {0, 0, 400, 40}));
  EXPECT_EQ(withFallback.missingCount(), 0);
  // Eight characters less the space: five Latin glyphs and two Chinese ones.
  EXPECT_EQ(withFallback.glyphs().size(), 7u);  // the space draws nothing

  // The same Latin file without a chain, so the two Chinese characters have nowhere to come from.
  auto alone = Font::fromFile(rendertest::kLatinFont);
  ASSERT_TRUE(alone);
  TextLayout without = TextLayout::layout("Hello 世界", settings(alone, {0, 0, 400, 40}));
  EXPECT_EQ(without.missingCount(), 2);

  // The same asset gives the same font; a cycle of fallbacks is used once.
  EXPECT_EQ(Font::of(*f.latin), f.font);
  // Latin already falls back on Chinese, so this closes the loop. The chain made from the Chinese
  // asset then holds Latin alone and does not come round to itself.
  f.chinese->addFallback(f.latin);
  auto cyclic = Font::of(*f.chinese);
  ASSERT_TRUE(cyclic);
  EXPECT_EQ(cyclic->fallbacks().size(), 1u);
  // Takes the loop apart, so the two assets no longer refer to each other when f goes.
  f.chinese->setFallbacks({});
}

TEST(Text, StyleFacesDrawBoldAndItalicAndTheRestIsSynthesised) {
  Fonts f;
  auto boldFace = fontAsset("DejaVuSans-Bold", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  // A second asset from the same file, so that f.latin keeps no bold face and can serve below as
  // the synthesised case.
  auto latin = fontAsset("DejaVuSans", rendertest::kLatinFont);
  latin->addFallback(f.chinese);
  // Set before Font::of, which builds the drawing font with its variants. The flags are bold, then
  // italic.
  latin->setVariant(true, false, boldFace);
  auto styled = Font::of(*latin);
  ASSERT_TRUE(styled);
  ASSERT_TRUE(styled->variant(true, false));
  EXPECT_TRUE(styled->variant(true, false)->isBold());
  // No italic face was given, so none is reported and italics are left to synthesis.
  EXPECT_FALSE(styled->variant(false, true));

  auto boldOnly = Font::fromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  auto plainBold = TextLayout::layout("Bold", settings(boldOnly, {0, 0, 400, 40}));
  auto viaMarkup = TextLayout::layout("<b>Bold</b>", settings(styled, {0, 0, 400, 40}));
  EXPECT_FLOAT_EQ(viaMarkup.preferredWidth(), plainBold.preferredWidth());  // the real face, no synthesis
  auto synthesised = TextLayout::layout("<b>Bold</b>", settings(f.font, {0, 0, 400, 40}));
  // The chain in f has no bold face, so its bold is made from the regular one, whose advances
  // differ from those of the real bold font.
  EXPECT_NE(synthesised.preferredWidth(), plainBold.preferredWidth());
  // Characters the bold face lacks still come from the chain; bold italic falls back on the bold face.
  auto mixed = TextLayout::layout("<b><i>Bold 中文</i></b>", settings(styled, {0, 0, 400, 40}));
  EXPECT_EQ(mixed.missingCount(), 0);
}

TEST(Text, WrapsAlignsTruncatesAndOverflows) {
  Fonts f;
  const std::string text = "The quick brown fox jumps over the lazy dog";
  TextLayout one = TextLayout::layout(text, settings(f.font, {0, 0, 2000, 100}));
  EXPECT_EQ(one.lineCount(), 1);
  // Measured on a single line and used below to derive box widths, so the test does not depend on
  // the font's exact metrics.
  float width = one.preferredWidth();
  EXPECT_GT(width, 300);

  // Text 2.5 times as wide as the box needs at least three lines, and the height of 1000 leaves
  // none out.
  TextLayout wrapped = TextLayout::layout(text, settings(f.font, {0, 0, width / 2.5f, 1000}));
  EXPECT_GE(wrapped.lineCount(), 3);
  EXPECT_FALSE(wrapped.truncated());
  // One pixel of slack, as a glyph's box can reach slightly past its advance.
  for (const PlacedGlyph& g : wrapped.glyphs()) EXPECT_LE(g.box.xMax(), width / 2.5f + 1);
  EXPECT_NEAR(wrapped.preferredWidth(), width, 0.01);  // preferred size ignores wrapping

  // Chinese wraps between characters, without spaces.
  TextLayout cjk = TextLayout::layout("这是一个没有空格的句子用来测试换行", settings(f.font, {0, 0, 100, 1000}));
  EXPECT_GE(cjk.lineCount(), 3);
  EXPECT_EQ(cjk.missingCount(), 0);

  // Too tall for the box: Truncate leaves lines out, Overflow keeps them.
  TextSettings s = settings(f.font, {0, 0, width / 2.5f, 30});
  TextLayout truncated = TextLayout::layout(text, s);
  EXPECT_TRUE(truncated.truncated());
  EXPECT_LT(truncated.glyphs().size(), wrapped.glyphs().size());
  s.verticalOverflow = VerticalWrapMode::Overflow;
  EXPECT_EQ(TextLayout::layout(text, s).glyphs().size(), wrapped.glyphs().size());
  // With both directions overflowing nothing wraps, and only explicit newlines start a line.
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  EXPECT_EQ(TextLayout::layout(text, s).lineCount(), 1);
  // The lines are "a", "b", an empty one and "c"; the empty line counts.
  EXPECT_EQ(TextLayout::layout("a\nb\n\nc", s).lineCount(), 4);

  // Alignment moves the line inside the box.
  auto rightEdge = [&](TextAnchor a) {
    // The box spans x 100 to 400 and y 50 to 250, with y growing upwards.
    TextSettings t = settings(f.font, {100, 50, 300, 200});
    t.alignment = a;
    TextLayout l = TextLayout::layout("Hi", t);
    // Returns the right edge of the rightmost glyph together with the lowest bottom edge. The
    // starting values lie outside the box on the far side, so the first glyph replaces both.
    float x = 0, y = 1e9f;
    for (const auto& g : l.glyphs()) x = std::max(x, g.box.xMax()), y = std::min(y, g.box.y);
    return std::pair{x, y};
  };
  auto [leftX, topY] = rightEdge(TextAnchor::UpperLeft);
  auto [centreX, middleY] = rightEdge(TextAnchor::MiddleCenter);
  auto [rightX, bottomY] = rightEdge(TextAnchor::LowerRight);
  // "Hi" starts at x = 100 and is less than 40 wide at size 20.
  EXPECT_LT(leftX, 140);
  EXPECT_NEAR(rightX, 400, 3);
  EXPECT_GT(centreX, leftX + 100);
  EXPECT_LT(centreX, rightX - 100);
  // Upper text has the larger y. The line moves through a box 200 tall, so each step from top to
  // middle to bottom is well over 50.
  EXPECT_GT(topY, middleY + 50);
  EXPECT_GT(middleY, bottomY + 50);
  EXPECT_GE(bottomY, 50 - 6);  // descenders may reach a little below the baseline
}

TEST(Text, FindsTheLinkUnderAPoint) {
  Fonts f;
  TextLayout l = TextLayout::layout("Tap <link=shop>the shop</link> or <a href=\"help\">help</a>",
                                    settings(f.font, {0, 0, 600, 40}));
  // Both spellings, link and a href, end up in the same list in text order, and linkAt returns an
  // index into it.
  ASSERT_EQ(l.links().size(), 2u);
  EXPECT_EQ(l.links()[0].id, "shop");
  EXPECT_EQ(l.links()[1].id, "help");
  const Rect& shop = l.links()[0].boxes.at(0);
  glm::vec2 inShop{shop.x + shop.width / 2, shop.y + shop.height / 2};
  EXPECT_EQ(l.linkAt(inShop), 0);
  const Rect& help = l.links()[1].boxes.at(0);
  EXPECT_EQ(l.linkAt({help.x + 1, help.y + 1}), 1);
  // x = 1 lies in the first word, at the height of the link, so only the horizontal position rules
  // it out.
  EXPECT_EQ(l.linkAt({1, inShop.y}), -1);  // "Tap"
  EXPECT_EQ(l.text(), "Tap the shop or help");

  // A link wrapped over two lines has a box on each.
  TextLayout wrapped = TextLayout::layout("<link=w>one two three four</link>", settings(f.font, {0, 0, 80, 400}));
  ASSERT_EQ(wrapped.links().size(), 1u);
  EXPECT_GE(wrapped.links()[0].boxes.size(), 2u);
}

TEST(Text, BadFontsAndSettingsGiveALogLineAndNoText) {
  testsupport::LogCapture log;
  EXPECT_FALSE(Font::fromBytes("notes.txt", std::make_shared<const std::string>("this is not a font at all")));
  EXPECT_TRUE(log.containsError("notes.txt is not a font"));
  EXPECT_FALSE(engine::Font::looksLikeFont("this is not a font"));
  // A font file cut short is refused when its entry is read, not when it is first drawn.
  const std::string whole = engine::files::read(rendertest::kLatinFont).value_or("");
  EXPECT_TRUE(engine::Font::looksLikeFont(whole));
  // From a cut inside the first bytes to the loss of just the last one; each has to be reported as
  // truncated.
  for (size_t keep : {size_t{20}, size_t{200}, whole.size() / 2, whole.size() - 1}) {
    SCOPED_TRACE(keep);
    auto cut = engine::EntryDecoder::decode("cut.ttf", whole.substr(0, keep));
    EXPECT_FALSE(cut.ok());
    EXPECT_NE(cut.error.find("truncated"), std::string::npos) << cut.error;
  }
  EXPECT_FALSE(Font::fromBytes("empty", std::make_shared<const std::string>()));
  EXPECT_FALSE(Font::fromFile("/nonexistent/font.ttf"));
  EXPECT_TRUE(log.containsError("cannot read /nonexistent/font.ttf"));
  // The length is passed explicitly because the data begins with a zero byte, at which a plain C
  // string would end.
  engine::Font broken("broken", std::make_shared<const std::string>(std::string("\0\1\0\0garbage-garbage", 20)));
  EXPECT_FALSE(Font::of(broken));
  EXPECT_TRUE(log.containsError("broken is not a font"));

  // Needed from here on: each case below starts from a working font and spoils one setting, so the
  // refusal can be put down to that setting.
  Fonts f;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    TextSettings settings;
  } cases[] = {
      {"no font", settings(nullptr, {0, 0, 100, 100})},
      {"nan size", settings(f.font, {0, 0, 100, 100}, nan)},
      {"negative box", settings(f.font, {0, 0, -5, 100})},
      {"nan box", settings(f.font, {nan, 0, 100, 100})},
      {"zero scale", [&] { auto s = settings(f.font, {0, 0, 100, 100}); s.pixelsPerUnit = 0; return s; }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the line from an earlier case would satisfy the check for a later one.
    log.clear();
    EXPECT_TRUE(TextLayout::layout("text", c.settings).glyphs().empty());
    EXPECT_TRUE(log.containsError("is not laid out"));
  }
  // Glyphs too large to cache are left out with a line, the rest of the text still lays out.
  log.clear();
  // Overflow both ways, so that the box leaves nothing out and a missing glyph can only be the
  // oversized one.
  TextSettings overflow = settings(f.font, {0, 0, 300, 100});
  overflow.horizontalOverflow = HorizontalWrapMode::Overflow;
  overflow.verticalOverflow = VerticalWrapMode::Overflow;
  TextLayout huge = TextLayout::layout("a<size=5000>b</size>c", overflow);
  // "a" and "c" remain; only the "b" at size 5000 is dropped.
  EXPECT_EQ(huge.glyphs().size(), 2u);
  EXPECT_TRUE(log.containsError("are not drawn"));
  // Invalid UTF-8 still lays out (as replacement characters).
  TextLayout bad = TextLayout::layout("ok\xff\xfe", settings(f.font, {0, 0, 300, 100}));
  EXPECT_GE(bad.glyphs().size(), 2u);
}

TEST(Text, GlyphCacheKeepsGlyphsAcrossLayoutsAndStalesLayoutsWhenCleared) {
  Fonts f;
  TextLayout first = TextLayout::layout("cache me", settings(f.font, {0, 0, 300, 50}));
  // Taken after the first layout, as glyphs from earlier tests may already be counted.
  size_t glyphs = GlyphCache::glyphCount();
  TextLayout again = TextLayout::layout("cache me", settings(f.font, {0, 0, 300, 50}));
  EXPECT_EQ(GlyphCache::glyphCount(), glyphs);  // nothing rasterized twice
  EXPECT_EQ(again.glyphs()[0].page, first.glyphs()[0].page);
  GlyphCache::clear();
  // A layout remembers glyph positions on cache pages, and clearing the cache makes those out of
  // date.
  EXPECT_TRUE(first.stale());
  TextLayout fresh = TextLayout::layout("cache me", settings(f.font, {0, 0, 300, 50}));
  EXPECT_FALSE(fresh.stale());
  DrawList list;
  // Seven quads for "cache me", as the space has none. The stale layout has to look its glyphs up
  // again, and they must land on the page the fresh layout uses.
  EXPECT_EQ(first.appendQuads(list, {}), 7);  // drawn from glyphs rasterized again, never from dead pages
  for (const Quad& q : list.quads()) EXPECT_EQ(q.coverage, fresh.glyphs()[0].page);
}

TEST(Text, ShapingIsKeptPerRunOfTextAndFaceWithinABound) {
  Fonts f;
  // Starts from empty, so that the size below counts only this text's runs.
  ShapeCache::clear();
  auto s = settings(f.font, {0, 0, 400, 100});
  TextLayout first = TextLayout::layout("Gold <b>12</b> 开始", s);
  size_t runs = ShapeCache::size();
  EXPECT_GE(runs, 3u);  // Latin, bold Latin, Chinese from the fallback
  TextLayout again = TextLayout::layout("Gold <b>12</b> 开始", s);
  EXPECT_EQ(ShapeCache::size(), runs);
  // Stops here on a mismatch, since the loop indexes both lists with the same i.
  ASSERT_EQ(again.glyphs().size(), first.glyphs().size());
  for (size_t i = 0; i < first.glyphs().size(); ++i) {
    EXPECT_EQ(again.glyphs()[i].box, first.glyphs()[i].box);
    EXPECT_EQ(again.glyphs()[i].cluster, first.glyphs()[i].cluster);
  }
  // The same run (with the same neighbours) at another place in another text: its clusters are that text's.
  TextLayout::layout("y<b>Gold</b>x", s);
  size_t before = ShapeCache::size();
  TextLayout moved = TextLayout::layout("yyyy<b>Gold</b>x", s);
  // "Gold" still has a y before it and an x after it, so its shaping is reused.
  EXPECT_EQ(ShapeCache::size(), before + 1);  // only the plain "yyyy" is new
  ASSERT_EQ(moved.glyphs().size(), 9u);
  // Glyphs 0 to 3 are the y's and 4 to 7 spell "Gold", so glyph 7 is its "d" at offset 7. In the
  // text before it was at offset 4, so clusters taken from the cache have to be moved to the run's
  // place in the new text.
  EXPECT_EQ(moved.glyphs()[7].cluster, 7u);
  // Each number is a text of its own, so 50 more runs than the limit are shaped and the cache has
  // to let some go.
  for (int i = 0; i < static_cast<int>(ShapeCache::kMaxRuns) + 50; ++i) TextLayout::layout(std::to_string(i), s);
  EXPECT_LE(ShapeCache::size(), ShapeCache::kMaxRuns);
  // Long texts: bounded in bytes too, and a run longer than the cache keeps is still shaped.
  auto o = s;
  // Keeps the very long texts below on one line.
  o.horizontalOverflow = HorizontalWrapMode::Overflow;
  // The letter repeats after 26 texts, but the number at the end keeps all 80 distinct. Together
  // they are over 4.8 million bytes of text.
  for (int i = 0; i < 80; ++i) TextLayout::layout(std::string(60000, 'a' + i % 26) + std::to_string(i), o);
  EXPECT_LE(ShapeCache::bytes(), ShapeCache::kMaxBytes);
  TextLayout longRun = TextLayout::layout(std::string(ShapeCache::kMaxRunBytes + 10, 'w'), o);
  // The run is too long to be kept, so a second layout must come to the same width as the first.
  EXPECT_EQ(longRun.preferredWidth(), TextLayout::layout(std::string(ShapeCache::kMaxRunBytes + 10, 'w'), o).preferredWidth());
  EXPECT_GT(longRun.preferredWidth(), 0);
}

TEST(Text, CoverageGlyphsDrawInColourTurnedScaledAndTranslucent) {
  Fonts f;
  TextSettings s = settings(f.font, {0, 0, 150, 30}, 20);
  s.color = {1, 0.85f, 0.2f, 1};
  TextLayout l = TextLayout::layout("Coverage <color=#40c0ffff>文字</color> glyphs", s);
  DrawList list;
  // No sprite is set, so each stripe is a plain rectangle in its colour: 10 wide, every 20 pixels,
  // across the 160 of the target.
  SpriteDraw backdrop;  // stripes, so translucent glyphs show what is under them
  for (int i = 0; i < 8; ++i) {
    backdrop.corners = Quad::axisAligned({i * 20.0f, 0, 10, 90}).corners;
    backdrop.color = {0.25f, 0.3f, 0.4f, 1};
    appendSprite(list, backdrop);
  }
  TextPlacement flat;
  flat.origin = {4, 58};
  // Above the stripes, which keep the default order. The two copies of this placement inherit it.
  flat.key.orderInLayer = 1;
  l.appendQuads(list, flat);
  TextPlacement turned = flat;  // rotated: coverage sampled bilinearly, edges smooth
  turned.origin = {14, 4};
  // The axes are perpendicular and close to unit length, a turn of about 18 degrees with almost no
  // change of size.
  turned.xAxis = {0.95f, 0.31f};
  turned.yAxis = {-0.31f, 0.95f};
  turned.tint = {0.6f, 1, 0.6f, 1};
  l.appendQuads(list, turned);
  TextPlacement faint = flat;  // scaled up and translucent
  faint.origin = {2, 26};
  faint.xAxis = {1.3f, 0};
  faint.yAxis = {0, 1.3f};
  faint.tint = {1, 1, 1, 0.55f};
  l.appendQuads(list, faint);
  // The rasterizer draws in list order, so the sort is what makes the order in layer count.
  list.sort();
  Framebuffer fb(160, 90, makePixel(12, 14, 20, 255));
  Rasterizer::draw(fb, list.quads());
  EXPECT_TRUE(testsupport::matchesGolden(fb, rendertest::golden("coverage_glyphs")));
}

TEST(Text, RichTextLabelWithFallbackGlyphsMatchesGolden) {
  Fonts f;
  TextSettings s = settings(f.font, {8, 8, 304, 104}, 18);
  s.color = {0.95f, 0.95f, 0.95f, 1};
  s.alignment = TextAnchor::MiddleCenter;
  TextLayout l = TextLayout::layout(
      "<b>Bold</b> <i>italic</i> <color=#ff6040>colour</color> <size=26>big</size>\n"
      "中文标题 <color=#60c0ff><link=start>Start 开始</link></color>\nwrapped text goes on to the next line here",
      s);
  // Every Chinese character must come from the fallback; otherwise the golden image would be
  // compared with gaps in it.
  EXPECT_EQ(l.missingCount(), 0);
  DrawList list;
  SpriteDraw panel;
  // Reaches 4 pixels beyond the text box on each side.
  panel.corners = Quad::axisAligned({4, 4, 312, 112}).corners;
  panel.color = {0.15f, 0.2f, 0.3f, 1};
  appendSprite(list, panel);
  TextPlacement p;
  p.key.orderInLayer = 1;
  // The first line has 19 visible characters and the second 11, so a count above 30 needs the
  // third line as well.
  EXPECT_GT(l.appendQuads(list, p), 30);
  list.sort();
  Framebuffer fb(320, 120, makePixel(0, 0, 0, 255));
  Rasterizer::draw(fb, list.quads());
  EXPECT_TRUE(testsupport::matchesGolden(fb, rendertest::golden("rich_text_label")));
}
