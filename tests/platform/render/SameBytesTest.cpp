// A frame drawn in bands by any number of threads, or rectangle by rectangle, is the same bytes as one
// full single-threaded draw.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/render/DrawThreads.h"
#include "platform/render/Rasterizer.h"
#include "platform/render/TextureSource.h"
#include "RenderTestSupport.h"

using namespace render;

namespace {

// Quads of every kind the rasterizer has a path for, moving with `frame`: magnified, minified, mirrored,
// rotated, tinted, greyed, point-sampled, clipped, solid and translucent; edges at fractional positions.
std::vector<Quad> mixedScene(const Framebuffer* atlas, int frame) {
  std::vector<Quad> quads;
  const float t = frame * 0.37f;
  auto textured = [&](Rect r, Rect uv) {
    Quad q = Quad::axisAligned(r);
    q.texture = atlas;
    q.uv = uv;
    return q;
  };
  Quad background = Quad::axisAligned({0, 0, 211, 157});
  background.color = {0.1f, 0.2f, 0.3f, 1};
  quads.push_back(background);
  for (int i = 0; i < 12; ++i) {
    float x = std::fmod(13.3f * i + 9 * t, 190.0f) - 10, y = std::fmod(29.7f * i + 5 * t, 150.0f) - 12;
    float size = 6 + 7.5f * (i % 6);
    Quad q = textured({x, y, size * (i % 3 == 0 ? 1.7f : 1), size}, {0.25f * (i % 4), 0, 0.25f, 1});
    if (i % 4 == 1) q.color = {1, 0.6f, 0.3f, 0.8f};
    if (i % 5 == 2) q.effect = QuadEffect::Grayscale;
    if (i % 6 == 3) q.pointSample = true;
    if (i % 7 == 4) q.clip = Rect{20.5f, 10, 120, 90.25f};
    if (i % 4 == 2) std::swap(q.corners[0].x, q.corners[3].x), std::swap(q.corners[1].x, q.corners[2].x);
    quads.push_back(q);
  }
  for (int i = 0; i < 4; ++i) {  // rotated
    float a = t + i, c = std::cos(a), s = std::sin(a);
    glm::vec2 centre{40.0f + 45 * i, 80.0f}, ex{c * 22, s * 22}, ey{-s * 14, c * 14};
    Quad q = textured({}, {0.25f * i, 0, 0.25f, 1});
    q.corners = {centre - ex - ey, centre - ex + ey, centre + ex + ey, centre + ex - ey};
    quads.push_back(q);
  }
  Quad glass = Quad::axisAligned({30.25f + t, 20.75f, 140, 60});
  glass.color = {1, 1, 1, 0.35f};
  quads.push_back(glass);
  quads.push_back(textured({0, 0, 64, 16}, {0, 0, 1, 1}));  // texel for pixel
  return quads;
}

Framebuffer drawWith(unsigned threads, const std::vector<Quad>& quads) {
  DrawThreads::setCount(threads);
  Framebuffer fb(211, 157, makePixel(0, 0, 0, 255));
  DrawThreads::draw(fb, quads, PixelBox::of(fb));
  return fb;
}

}  // namespace

TEST(SameBytes, EveryThreadCountDrawsTheSameBytes) {
  auto atlas = rendertest::makeAtlasTexture();
  for (int frame = 0; frame < 3; ++frame) {
    auto quads = mixedScene(TextureSource::of(*atlas), frame);
    Framebuffer one(211, 157, makePixel(0, 0, 0, 255));
    Rasterizer::draw(one, quads);
    for (unsigned threads : {1u, 2u, 7u}) EXPECT_EQ(drawWith(threads, quads).pixels(), one.pixels()) << threads;
  }
  DrawThreads::setCount(0);
  EXPECT_EQ(DrawThreads::count(), DrawThreads::defaultCount());
  EXPECT_LE(DrawThreads::count(), DrawThreads::kMaxThreads);
}

TEST(SameBytes, RectanglesDrawnAloneMatchTheFullDraw) {
  auto atlas = rendertest::makeAtlasTexture();
  auto quads = mixedScene(TextureSource::of(*atlas), 1);
  Framebuffer full(211, 157, makePixel(0, 0, 0, 255)), pieces = full;
  Rasterizer::draw(full, quads);
  // Uneven tiles, some of one pixel, cover the target; drawing each alone must rebuild it exactly.
  const int xs[] = {0, 1, 37, 38, 100, 173, 211}, ys[] = {0, 19, 20, 81, 156, 157};
  for (int i = 0; i + 1 < 7; ++i)
    for (int j = 0; j + 1 < 6; ++j) Rasterizer::draw(pieces, quads, PixelBox{xs[i], ys[j], xs[i + 1], ys[j + 1]});
  EXPECT_EQ(pieces.pixels(), full.pixels());
  // Regions outside the target or empty draw nothing.
  Framebuffer untouched(211, 157, makePixel(0, 0, 0, 255));
  Rasterizer::draw(untouched, quads, PixelBox{-50, -50, 0, 400});
  Rasterizer::draw(untouched, quads, PixelBox{50, 50, 50, 90});
  DrawThreads::draw(untouched, quads, PixelBox{300, 0, 400, 100});
  EXPECT_EQ(untouched.pixels(), Framebuffer(211, 157, makePixel(0, 0, 0, 255)).pixels());
}
