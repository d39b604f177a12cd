#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "platform/render/DrawList.h"
#include "platform/render/Rasterizer.h"
#include "platform/render/TextureSource.h"
#include "RenderTestSupport.h"
#include "support/LogCapture.h"

using namespace render;
using rendertest::makeTexture;
using testsupport::rgbaAt;

namespace {

Quad solid(Rect r, engine::Color c) {
  Quad q = Quad::axisAligned(r);
  q.color = c;
  return q;
}

int countPixels(const Framebuffer& fb, uint32_t rgba) {
  int n = 0;
  for (int y = 0; y < fb.height(); ++y)
    for (int x = 0; x < fb.width(); ++x) n += rgbaAt(fb, x, y) == rgba;
  return n;
}

}  // namespace

TEST(Rasterizer, CoversExactlyThePixelsWhoseCentresAreInside) {
  Framebuffer fb(10, 10, makePixel(0, 0, 0, 255));
  Rasterizer::draw(fb, solid({2, 3, 4, 5}, {1, 0, 0, 1}));
  EXPECT_EQ(countPixels(fb, 0xff0000ff), 20);
  EXPECT_EQ(rgbaAt(fb, 2, 3), 0xff0000ffu);   // y counts from the bottom
  EXPECT_EQ(rgbaAt(fb, 5, 7), 0xff0000ffu);
  EXPECT_EQ(rgbaAt(fb, 6, 7), 0x000000ffu);
  EXPECT_EQ(rgbaAt(fb, 5, 8), 0x000000ffu);
  // Fractional edges: a pixel is in when its centre is.
  Framebuffer frac(10, 1, makePixel(0, 0, 0, 255));
  Rasterizer::draw(frac, solid({1.4f, 0, 2.0f, 1}, {1, 1, 1, 1}));  // x 1.4 to 3.4 holds centres 1.5 and 2.5
  EXPECT_EQ(countPixels(frac, 0xffffffff), 2);
  EXPECT_EQ(rgbaAt(frac, 1, 0), 0xffffffffu);
}

TEST(Rasterizer, AdjacentQuadsNeitherOverlapNorLeaveGaps) {
  // Half-transparent quads sharing edges (also rotated ones): a double-drawn pixel would be brighter.
  Framebuffer fb(12, 12, makePixel(0, 0, 0, 255));
  for (float x : {0.0f, 3.3f, 7.1f})
    for (float y : {0.0f, 5.5f}) {
      float w = x == 7.1f ? 12 - x : (x == 0 ? 3.3f : 3.8f);
      Rasterizer::draw(fb, solid({x, y, w, y == 0 ? 5.5f : 6.5f}, {1, 1, 1, 0.5f}));
    }
  EXPECT_EQ(countPixels(fb, 0x808080ff), 144);

  // Rotated quads have smooth edges: where two meet, each covers part of a pixel, so the pixel is never
  // brighter than one of them, and away from the edges they are exact.
  Framebuffer rot(16, 16, makePixel(0, 0, 0, 255));
  glm::vec2 o{8, 1}, ex{5, 5}, ey{-5, 5};
  for (int i = 0; i < 2; ++i) {
    Quad q;
    glm::vec2 base = o + ex * (i * 0.5f);
    q.corners = {base, base + ey, base + ey + ex * 0.5f, base + ex * 0.5f};
    q.color = {1, 1, 1, 0.5f};
    Rasterizer::draw(rot, q);
  }
  int brighter = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) brighter += (rgbaAt(rot, x, y) >> 24) > 0x80;
  EXPECT_EQ(brighter, 0);
  EXPECT_GE(countPixels(rot, 0x808080ff), 20);

  // Four corners that are no parallelogram: two triangles meeting on a hard diagonal, neither gap nor
  // double-drawn pixel along it.
  Framebuffer kite(24, 24, makePixel(0, 0, 0, 255));
  Quad q;
  q.corners = {glm::vec2{2, 2}, glm::vec2{3, 20}, glm::vec2{22, 22}, glm::vec2{14, 1}};
  q.color = {1, 1, 1, 0.5f};
  Rasterizer::draw(kite, q);
  for (int i = 5; i < 19; ++i) EXPECT_EQ(rgbaAt(kite, i, i), 0x808080ffu) << i;  // on the diagonal
  EXPECT_EQ(rgbaAt(kite, 12, 5), 0x808080ffu);
  EXPECT_EQ(rgbaAt(kite, 5, 14), 0x808080ffu);
  EXPECT_EQ(rgbaAt(kite, 20, 4), 0x000000ffu);  // outside: not the parallelogram of its first three corners
}

TEST(Rasterizer, BlendsPremultipliedSourceOver) {
  Framebuffer fb(1, 1);
  fb.clear(engine::Color{0, 0, 1, 1});
  Rasterizer::draw(fb, solid({0, 0, 1, 1}, {1, 0, 0, 0.5f}));
  EXPECT_EQ(rgbaAt(fb, 0, 0), 0x80007fffu);

  // Onto transparency the result keeps its alpha: the straight colour comes back within 8-bit rounding
  // (0x33 premultiplied by half is 26, which reads back as 0x34).
  Framebuffer clear(1, 1);
  Rasterizer::draw(clear, solid({0, 0, 1, 1}, {0.2f, 0.6f, 1, 0.5f}));
  EXPECT_EQ(rgbaAt(clear, 0, 0), 0x3499ff80u);
}

TEST(Rasterizer, TintsTexturesAndSamplesBilinearly) {
  auto tex = makeTexture(2, 1, [](int x, int) { return x ? 0xffffffffu : 0x000000ffu; });
  Framebuffer fb(4, 1, makePixel(0, 0, 0, 255));
  Quad q = Quad::axisAligned({0, 0, 4, 1});
  q.texture = TextureSource::of(*tex);
  Rasterizer::draw(fb, q);
  EXPECT_EQ(rgbaAt(fb, 0, 0), 0x000000ffu);
  EXPECT_EQ(rgbaAt(fb, 1, 0), 0x404040ffu);
  EXPECT_EQ(rgbaAt(fb, 2, 0), 0xbfbfbfffu);
  EXPECT_EQ(rgbaAt(fb, 3, 0), 0xffffffffu);

  q.color = {1, 0.5f, 0, 1};
  q.pointSample = true;
  Rasterizer::draw(fb, q);
  EXPECT_EQ(rgbaAt(fb, 3, 0), 0xff8000ffu);
}

TEST(Rasterizer, SamplesOnlyInsideTheUvRectangle) {
  // A red cell beside a green one: magnified, the green one's edges must not pick up red.
  auto tex = makeTexture(4, 2, [](int x, int) { return x < 2 ? 0xff0000ffu : 0x00ff00ffu; });
  Framebuffer fb(20, 20, makePixel(0, 0, 0, 255));
  Quad q = Quad::axisAligned({0, 0, 20, 20});
  q.texture = TextureSource::of(*tex);
  q.uv = {0.5f, 0, 0.5f, 1};
  Rasterizer::draw(fb, q);
  EXPECT_EQ(countPixels(fb, 0x00ff00ff), 400);
}

TEST(Rasterizer, ClipsToItsRectangleAndGreysOnRequest) {
  Framebuffer fb(10, 10, makePixel(0, 0, 0, 255));
  Quad q = solid({0, 0, 10, 10}, {1, 0, 0, 1});
  q.clip = Rect{2.0f, 2.0f, 3.0f, 3.0f};
  q.effect = QuadEffect::Grayscale;
  Rasterizer::draw(fb, q);
  EXPECT_EQ(countPixels(fb, 0x4d4d4dff), 9);
  EXPECT_EQ(rgbaAt(fb, 2, 2), 0x4d4d4dffu);
  EXPECT_EQ(rgbaAt(fb, 5, 5), 0x000000ffu);
}

TEST(Rasterizer, RotatedAndMagnifiedTextureMatchesGolden) {
  auto atlas = rendertest::makeAtlasTexture();
  Framebuffer fb(96, 96, makePixel(24, 24, 32, 255));
  const float c = std::cos(0.5f), s = std::sin(0.5f);
  glm::vec2 centre{48, 48}, ex{c * 30, s * 30}, ey{-s * 30, c * 30};
  Quad q;
  q.corners = {centre - ex - ey, centre - ex + ey, centre + ex + ey, centre + ex - ey};
  q.texture = TextureSource::of(*atlas);
  q.uv = {0.25f, 0, 0.25f, 1};  // the checker
  Rasterizer::draw(fb, q);
  EXPECT_TRUE(testsupport::matchesGolden(fb, rendertest::golden("rotated_checker")));
}

TEST(Rasterizer, RotatedSpritesHaveSmoothEdgesAndAnyFourCornersDrawAsTwoTriangles) {
  auto atlas = rendertest::makeAtlasTexture();
  Framebuffer fb(160, 96, makePixel(30, 34, 44, 255));
  auto turned = [&](glm::vec2 centre, float angle, float w, float h, int cell) {
    const float c = std::cos(angle), s = std::sin(angle);
    glm::vec2 ex{c * w / 2, s * w / 2}, ey{-s * h / 2, c * h / 2};
    Quad q;
    q.corners = {centre - ex - ey, centre - ex + ey, centre + ex + ey, centre + ex - ey};
    q.texture = TextureSource::of(*atlas);
    q.uv = {0.25f * cell, 0, 0.25f, 1};
    return q;
  };
  Rasterizer::draw(fb, turned({24, 70}, 0.3f, 32, 32, 1));  // checker
  Quad tinted = turned({64, 70}, -0.8f, 36, 20, 0);       // gradient, tinted and translucent
  tinted.color = {0.6f, 1, 0.8f, 0.75f};
  Rasterizer::draw(fb, tinted);
  Rasterizer::draw(fb, turned({104, 70}, 1.2f, 30, 30, 2));  // disc, its own soft alpha inside
  Quad skewed = turned({140, 70}, 0, 24, 30, 3);             // panel, skewed sideways
  skewed.corners[1].x += 8, skewed.corners[2].x += 8;
  Rasterizer::draw(fb, skewed);
  Quad solid = turned({24, 24}, 0.6f, 30, 14, 0);
  solid.texture = nullptr;
  solid.color = {1, 0.5f, 0.1f, 1};
  Rasterizer::draw(fb, solid);
  Quad trapezoid;  // a checker seen in perspective: the quad of a texture tilted away
  trapezoid.corners = {glm::vec2{56, 6}, glm::vec2{70, 42}, glm::vec2{100, 42}, glm::vec2{118, 6}};
  trapezoid.texture = TextureSource::of(*atlas);
  trapezoid.uv = {0.25f, 0, 0.25f, 1};
  Rasterizer::draw(fb, trapezoid);
  Quad clipped = turned({140, 24}, 0.4f, 30, 30, 1);
  clipped.clip = Rect{128, 10, 30, 20};  // the clip still cuts hard
  Rasterizer::draw(fb, clipped);
  EXPECT_TRUE(testsupport::matchesGolden(fb, rendertest::golden("smooth_edges")));
}

TEST(DrawList, RefusesNonFiniteQuadsWithALogLineAndDropsEmptyOnes) {
  testsupport::LogCapture log;
  DrawList list;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  Quad bad = solid({0, 0, 4, 4}, {1, 1, 1, 1});
  bad.corners[2].x = nan;
  list.add(bad);
  Quad huge = solid({0, 0, 4, 4}, {1, 1, 1, 1});
  huge.corners[0].y = inf;
  list.add(huge);
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(log.containsError("non-finite"));

  log.clear();
  list.add(solid({1, 1, 0, 5}, {1, 1, 1, 1}));    // zero width
  list.add(solid({1, 1, -3, 5}, {1, 1, 1, 1}));   // negative width: nothing to draw
  list.add(solid({1, 1, 3, 3}, {1, 1, 1, 0}));    // invisible
  EXPECT_EQ(list.size(), 1u);  // the mirrored one spans an area and draws, as a flipped image does
  EXPECT_TRUE(log.lines().empty());

  Framebuffer fb(8, 8);
  Rasterizer::draw(fb, list.quads());  // and drawing the survivors is fine
}
