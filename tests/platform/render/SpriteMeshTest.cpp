/*
 * Checks how appendSprite turns a SpriteDraw into quads: the count it returns, the pixels those
 * quads give and the error it logs when it refuses one. Each test fills a SpriteDraw, appends it
 * to a DrawList and, where pixels matter, rasterizes the list into a small framebuffer to compare
 * with single pixels or a golden image. A SpriteDraw holds a bare sprite pointer, so the tests
 * keep the owning shared_ptr in scope around the call. Fields set on a reused SpriteDraw carry
 * over to the next append, which makes the order of the assignments part of each test.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/render/SpriteMesh.h"
#include "platform/render/TextureSource.h"
#include "RenderTestSupport.h"
#include "support/LogCapture.h"

using namespace render;
using rendertest::atlasSprite;
using testsupport::rgbaAt;

namespace {

// Takes the corners from Quad::axisAligned, so sprites get the same corner order as plain quads.
std::array<glm::vec2, 4> cornersOf(Rect r) { return Quad::axisAligned(r).corners; }

// Draws the quads in the order they were appended, as the list is not sorted here. The default
// background is 0x1e1e28ff, the value the sliced test looks for where nothing may be drawn.
Framebuffer draw(const DrawList& list, int w, int h, Pixel background = makePixel(30, 30, 40, 255)) {
  Framebuffer fb(w, h, background);
  Rasterizer::draw(fb, list.quads());
  return fb;
}

}  // namespace

TEST(SpriteMesh, AtlasSpritesWithTintsAndAlphaMatchGolden) {
  auto atlas = rendertest::makeAtlasTexture();
  DrawList list;
  const engine::Color tints[] = {{1, 1, 1, 1}, {1, 0.5f, 0.5f, 1}, {1, 1, 1, 0.5f}, {0.3f, 0.6f, 1, 0.75f}};
  // One column per sprite and one row per tint and size. Cells are 44 pixels apart and the largest
  // sprite is 16 + 3 * 8 = 40, so neighbours stay 4 pixels clear of each other.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      SpriteDraw d;
      // This sprite is gone before the list is drawn, while the atlas lives to the end of the
      // test.
      auto sprite = atlasSprite(atlas, i);
      d.sprite = sprite.get();
      float size = 16.0f + j * 8.0f;  // 1x to 2.5x
      d.corners = cornersOf({4 + i * 44.0f, 4 + j * 44.0f, size, size});
      d.color = tints[j];
      EXPECT_EQ(appendSprite(list, d), 1);
    }
  // An overlapping pair shows alpha over colour.
  SpriteDraw over;
  auto disc = atlasSprite(atlas, 2);
  over.sprite = disc.get();
  // Covers 150 to 180 on both axes, over the last panel at 136 to 176, and is appended later so
  // that it blends on top.
  over.corners = cornersOf({150, 150, 30, 30});
  over.color = {1, 1, 1, 0.6f};
  appendSprite(list, over);
  EXPECT_TRUE(testsupport::matchesGolden(draw(list, 184, 184), rendertest::golden("atlas_sprites")));
}

TEST(SpriteMesh, SlicedBordersKeepTheirSizeAndMatchGolden) {
  auto atlas = rendertest::makeAtlasTexture();
  auto panel = atlasSprite(atlas, 3);
  DrawList list;
  SpriteDraw d;
  d.sprite = panel.get();
  d.mode = SpriteDrawMode::Sliced;
  d.corners = cornersOf({0, 0, 60, 30});
  // Three columns by three rows: four corners, four edges and the centre.
  EXPECT_EQ(appendSprite(list, d), 9);
  Framebuffer fb = draw(list, 60, 30);
  // Corners are the sprite's own 4x4 corner pixels, edges are the dark band, the centre is light.
  EXPECT_EQ(rgbaAt(fb, 0, 0), 0x802020ffu);
  // With 4-pixel borders the centre spans x 4 to 55 and y 4 to 25, so (3, 26) is the innermost
  // pixel of a corner, where a border one pixel too thin would show.
  EXPECT_EQ(rgbaAt(fb, 3, 26), 0x802020ffu);
  EXPECT_EQ(rgbaAt(fb, 59, 29), 0x802020ffu);
  EXPECT_EQ(rgbaAt(fb, 4, 0), 0x404040ffu);
  EXPECT_EQ(rgbaAt(fb, 30, 2), 0x404040ffu);
  EXPECT_EQ(rgbaAt(fb, 30, 15), 0xd0d0d0ffu);
  // The first pixel of the centre, diagonally next to a corner.
  EXPECT_EQ(rgbaAt(fb, 4, 4), 0xd0d0d0ffu);

  // Borders scale with pixelsPerUnit, shrink when the rectangle is smaller than both, and the centre
  // can be left out; tiled and filled modes beside them.
  list.clear();
  d.pixelsPerUnit = 2;
  d.corners = cornersOf({70, 0, 60, 40});
  appendSprite(list, d);
  d.pixelsPerUnit = 1;
  // Only 6 wide, less than the 4 + 4 of the two side borders, so these have to shrink; the height
  // of 40 has room for both.
  d.corners = cornersOf({140, 0, 6, 40});
  appendSprite(list, d);
  d.fillCenter = false;
  d.corners = cornersOf({0, 0, 60, 30});
  appendSprite(list, d);
  SpriteDraw tiled;
  auto checker = atlasSprite(atlas, 1);
  tiled.sprite = checker.get();
  tiled.mode = SpriteDrawMode::Tiled;
  tiled.corners = cornersOf({0, 50, 40, 24});
  // 16-pixel tiles over 40x24 need three columns and two rows; the last column and the last row
  // are cut to 8 pixels.
  EXPECT_EQ(appendSprite(list, tiled), 6);
  SpriteDraw filled;
  auto gradient = atlasSprite(atlas, 0);
  filled.sprite = gradient.get();
  filled.mode = SpriteDrawMode::Filled;
  filled.fillAmount = 0.5f;
  // Half of 64 fills x 60 to 92, which leaves the pixel checked at x = 100 empty.
  filled.corners = cornersOf({60, 50, 64, 24});
  appendSprite(list, filled);
  filled.fillDirection = FillDirection::TopToBottom;
  filled.corners = cornersOf({130, 50, 16, 24});
  appendSprite(list, filled);
  fb = draw(list, 150, 80);
  EXPECT_EQ(rgbaAt(fb, 20, 15), 0x1e1e28ffu);  // the centre left out shows the background
  EXPECT_EQ(rgbaAt(fb, 100, 60), 0x1e1e28ffu);  // beyond the filled half
  EXPECT_TRUE(testsupport::matchesGolden(fb, rendertest::golden("sliced_tiled_filled")));
}

TEST(SpriteMesh, BadSpritesAndNumbersGiveALogLineAndNoQuads) {
  auto atlas = rendertest::makeAtlasTexture();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    engine::Sprite::Rect rect;
    const char* log;
  } cases[] = {
      {"outside", {100, 0, 16, 16}, "lies outside"},
      {"zero", {0, 0, 0, 16}, "no size"},
      {"negative", {16, 0, -8, 16}, "no size"},
      {"nan", {nan, 0, 16, 16}, "no size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Opened before the sprite is built and anew for each case, so a case has to produce its own
    // line.
    testsupport::LogCapture log;
    engine::Sprite sprite(c.name, atlas, c.rect, glm::vec2(0.5f));
    DrawList list;
    SpriteDraw d;
    d.sprite = &sprite;
    d.corners = cornersOf({0, 0, 10, 10});
    EXPECT_EQ(appendSprite(list, d), 0);
    EXPECT_TRUE(log.containsError(c.log));
  }

  // A rectangle reaching past the edge is drawn clamped, logged once, not every frame.
  testsupport::LogCapture log;
  // Spans x 56 to 72 and y 8 to 24 of a 64x16 atlas, so 8x8 pixels remain after clamping.
  engine::Sprite partly("partly", atlas, {56, 8, 16, 16}, glm::vec2(0.5f));
  SpriteDraw d;
  d.sprite = &partly;
  d.corners = cornersOf({0, 0, 10, 10});
  DrawList list;
  EXPECT_EQ(appendSprite(list, d), 1);
  EXPECT_EQ(appendSprite(list, d), 1);
  EXPECT_EQ(log.count("reaches outside"), 1u);

  // Unbound sprites, non-finite corners and scales.
  log.clear();
  // Built from an atlas name and a sprite name, without a texture.
  engine::Sprite unbound("waiting", "ui_atlas", "button");
  d.sprite = &unbound;
  EXPECT_EQ(appendSprite(list, d), 0);
  EXPECT_TRUE(log.containsError("sprite waiting has no texture: atlas ui_atlas is not loaded"));  // nobody asked
  auto ok = atlasSprite(atlas, 0);
  d.sprite = ok.get();
  // One bad coordinate out of eight is enough to refuse the whole sprite.
  d.corners[1].y = std::numeric_limits<float>::infinity();
  EXPECT_EQ(appendSprite(list, d), 0);
  EXPECT_TRUE(log.containsError("non-finite corners"));
  // Good corners again, so that the scale is the only thing left to refuse.
  d.corners = cornersOf({0, 0, 10, 10});
  d.pixelsPerUnit = nan;
  EXPECT_EQ(appendSprite(list, d), 0);
  EXPECT_TRUE(log.containsError("non-finite scale"));
  // An empty target rectangle is ordinary (a collapsed layout): nothing drawn, nothing logged.
  log.clear();
  d.pixelsPerUnit = 1;
  d.corners = cornersOf({5, 5, 0, 10});
  EXPECT_EQ(appendSprite(list, d), 0);
  EXPECT_TRUE(log.lines().empty());
}
