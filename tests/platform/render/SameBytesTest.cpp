// A frame drawn in bands by any number of threads, or rectangle by rectangle, is the same bytes as one
// full single-threaded draw.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/testing/World.h"
#include "platform/render/DrawThreads.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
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

// Frames of an animation through the renderer: mostly still, with a sprite moving, one turning, a quad
// that comes and goes, a label-like run of quads whose count changes, a texture written now and then, a
// camera whose clear colour changes and a render target drawn each frame.
class Animation {
 public:
  Animation() {
    engine::Screen::setResolution(211, 157);
    Renderer::reset();
    camera_ = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
    camera_->setClearFlags(engine::CameraClearFlags::SolidColor);
    camera_->setCullingMask(1 << 3);
    auto* targetCamera = engine::GameObject::Create("Target")->AddComponent<engine::Camera>();
    targetCamera->setCullingMask(1 << 4);
    targetCamera->setClearFlags(engine::CameraClearFlags::SolidColor);
    targetCamera->setTargetTexture(target_);
  }

  std::vector<std::vector<Pixel>> run(int frames, unsigned threads, bool partial) {
    DrawThreads::setCount(threads);
    Renderer::setPartialRedraw(partial);
    std::vector<std::vector<Pixel>> out;
    for (frame_ = 0; frame_ < frames; ++frame_) {
      if (frame_ % 30 == 15) paintAtlas(frame_ / 30 + 1);
      camera_->setBackgroundColor(frame_ < 50 ? engine::Color{0.1f, 0.1f, 0.2f, 1} : engine::Color{0.3f, 0.1f, 0.1f, 1});
      Renderer::renderFrame();
      out.push_back(Renderer::screen().pixels());
      redrawn_.push_back(Renderer::lastRedrawnPixels());
    }
    paintAtlas(0);
    return out;
  }
  const std::vector<int64_t>& redrawn() const { return redrawn_; }

 private:
  static std::shared_ptr<engine::Texture2D> atlasPainted(int seed) {
    return rendertest::makeTexture(64, 16, [seed](int x, int y) -> uint32_t {
      return ((x / 4 + y / 4 + seed) % 3) ? 0x3080d0ffu : 0xf0e0a0c0u;
    });
  }
  // Written in place: the same texture (and drawing copy) with new pixels.
  void paintAtlas(int seed) {
    atlas_->mutablePixels() = atlasPainted(seed)->mutablePixels();
    atlas_->Apply();
  }

  int frame_ = 0;
  engine::testing::World world_;
  engine::Camera* camera_ = nullptr;
  std::shared_ptr<RenderTexture> target_ = std::make_shared<RenderTexture>("rt", 16, 16);
  std::shared_ptr<engine::Texture2D> atlas_ = atlasPainted(0);
  std::vector<int64_t> redrawn_;
  rendertest::FunctionSource panels_{DrawSpace::World, [this](const View&, DrawList& out) {
    for (int i = 0; i < 6; ++i) {  // still panels
      Quad q = Quad::axisAligned({10.0f + 30 * i, 10, 26, 40});
      q.texture = TextureSource::of(*atlas_);
      q.uv = {0.25f * (i % 4), 0, 0.25f, 1};
      out.add(q);
    }
    Quad mover = Quad::axisAligned({5.0f + 1.7f * frame_, 70.25f, 20, 20});
    mover.texture = TextureSource::of(*atlas_);
    mover.color = {1, 0.7f, 0.4f, 0.8f};
    out.add(mover);
    float a = frame_ * 0.05f, c = std::cos(a), s = std::sin(a);
    glm::vec2 centre{150, 110}, ex{c * 20, s * 20}, ey{-s * 12, c * 12};
    Quad turning;
    turning.corners = {centre - ex - ey, centre - ex + ey, centre + ex + ey, centre + ex - ey};
    turning.texture = TextureSource::of(*atlas_);
    out.add(turning);
    if (frame_ % 20 < 10) out.add(Quad::axisAligned({100, 130, 30, 12}));
    Quad shown = Quad::axisAligned({180, 120, 24, 24});
    shown.texture = TextureSource::of(target_.get());
    out.add(shown);
  }, 3};
  rendertest::FunctionSource intoTarget_{DrawSpace::World, [this](const View&, DrawList& out) {
    Quad q = Quad::axisAligned({static_cast<float>(frame_ % 12), 2, 4, 4});
    q.color = {0, 1, 0, 1};
    out.add(q);
  }, 4};
  rendertest::FunctionSource overlay_{DrawSpace::ScreenOverlay, [this](const View&, DrawList& out) {
    for (int i = 0; i < 2 + frame_ % 3; ++i) {  // a counter's digits
      Quad digit = Quad::axisAligned({4.0f + 7 * i, 140, 6, 10});
      digit.color = {1, 1, 1, 0.5f + 0.1f * ((frame_ + i) % 5)};
      out.add(digit);
    }
  }};
};

}  // namespace

TEST(SameBytes, PartialRedrawMatchesAFullRedrawOnEveryFrameOfAnAnimation) {
  Animation animation;
  auto full = animation.run(100, 1, false);
  auto partial = animation.run(100, 1, true);
  int small = 0;
  for (size_t f = 0; f < full.size(); ++f) {
    ASSERT_EQ(partial[f], full[f]) << "frame " << f;
    small += animation.redrawn()[100 + f] < 211 * 157 / 2;
  }
  EXPECT_GT(small, 80);  // most frames redraw only around what moved
  EXPECT_EQ(animation.redrawn()[100], 211 * 157);  // the first is drawn whole

  // A camera rendered from a script paints the screen outside the frame: the next frame is drawn whole.
  animation.run(3, 1, true);
  engine::Camera* camera = nullptr;
  for (engine::Camera* c : engine::Camera::allCameras())
    if (!c->targetTexture()) camera = c;
  ASSERT_TRUE(camera);
  camera->setBackgroundColor({1, 0, 1, 1});
  Renderer::render(*camera);
  auto after = animation.run(1, 1, true);  // starts over at frame 0, through the same record
  EXPECT_EQ(after[0], full[0]);
}

TEST(SameBytes, EveryThreadCountWithAndWithoutPartialRedrawDrawsTheSameBytes) {
  Animation animation;
  auto reference = animation.run(24, 1, false);
  for (unsigned threads : {1u, 2u, 7u})
    for (bool partial : {false, true}) EXPECT_EQ(animation.run(24, threads, partial), reference) << threads << partial;
  DrawThreads::setCount(0);
  Renderer::setPartialRedraw(true);
}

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

TEST(SameBytes, WideAndNarrowSimdPathsDrawTheSameBytes) {
  if (!Rasterizer::setWidePaths(true)) GTEST_SKIP() << "this CPU has no wider path than SSE2";
  auto atlas = rendertest::makeAtlasTexture();
  for (int frame = 0; frame < 4; ++frame) {
    auto quads = mixedScene(TextureSource::of(*atlas), frame);
    // Long magnified and minified spans, tinted, translucent and opaque, at fractional offsets.
    for (int i = 0; i < 6; ++i) {
      Quad q = Quad::axisAligned({-3.3f + 7 * i + frame, 2.6f + 24 * i, 150.0f + 40 * i, 20});
      q.texture = TextureSource::of(*atlas);
      q.uv = {i % 2 ? 0.0f : 0.3f, 0, i % 2 ? 1.0f : 0.2f, 1};
      if (i % 3 == 1) q.color = {0.9f, 0.5f, 1, 0.6f};
      quads.push_back(q);
    }
    Framebuffer wide(211, 157, makePixel(0, 0, 0, 255)), narrow = wide;
    Rasterizer::draw(wide, quads);
    Rasterizer::setWidePaths(false);
    Rasterizer::draw(narrow, quads);
    Rasterizer::setWidePaths(true);
    EXPECT_EQ(wide.pixels(), narrow.pixels()) << frame;
  }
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
