/*
 * Renders small frames and checks single pixels to pin down how sources, cameras, render targets,
 * textures and materials combine, then checks PNG encoding. A test registers FunctionSource
 * objects whose lambdas fill the draw list, triggers a frame through Renderer::renderFrame or by
 * stepping the world, and reads the result from Renderer::screen or a target. The renderer and the
 * screen size are shared static state, so the fixture sets both up before each of its tests.
 * Sources and cameras must exist before the frame that is to show them.
 */
#include <gtest/gtest.h>

#include "platform/assets/Material.h"
#include "platform/assets/PngDecoder.h"
#include "platform/assets/PngEncoder.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Screen.h"
#include "platform/engine/testing/World.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/TextureSource.h"
#include "RenderTestSupport.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace render;
using rendertest::FunctionSource;
using testsupport::rgbaAt;

namespace {

// An untextured quad of one colour. Calls that leave out the key all get the same default one,
// which the equal-key check below depends on.
Quad solid(Rect r, engine::Color c, SortKey key = {}) {
  Quad q = Quad::axisAligned(r);
  q.color = c;
  q.key = key;
  return q;
}

// Gives each test a fresh renderer and a 16x16 screen. The world is a member, so it outlives
// TearDown and is destroyed after the renderer has been uninstalled.
class FrameTest : public ::testing::Test {
 protected:
  // The tests' rectangles and pixel coordinates are written for this 16x16 size; changing it would
  // move nearly every expected pixel.
  void SetUp() override {
    engine::Screen::setResolution(16, 16);
    Renderer::reset();
  }
  // Uninstalling comes first so that a frame step installed by one test does not go on rendering
  // in the next.
  void TearDown() override {
    Renderer::uninstall();
    Renderer::reset();
  }
  engine::Camera* addCamera(const std::string& name) {
    engine::GameObject* go = engine::GameObject::Create(name);
    return go->AddComponent<engine::Camera>();
  }
  engine::testing::World world_;
};

}  // namespace

TEST_F(FrameTest, DrawOrderIsCanvasThenSortingLayerThenOrderThenHierarchy) {
  // In each case the field under test favours `over`, while the fields that rank below it are
  // equal or favour `under`. In the first, canvas 1 must beat canvas 0 although the other three
  // fields are 0 against 9. The green quad belongs on top, so a red pixel means a lower field won.
  struct Case {
    const char* name;
    SortKey under, over;
  } cases[] = {
      {"canvas wins over everything", {0, 9, 9, 9}, {1, 0, 0, 0}},
      {"sorting layer over order", {0, 0, 9, 9}, {0, 1, 0, 0}},
      {"order over hierarchy", {0, 0, 0, 9}, {0, 0, 1, 0}},
      {"hierarchy last", {0, 0, 0, 3}, {0, 0, 0, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Added front-most first: only the sort can put them right.
    FunctionSource source(DrawSpace::ScreenOverlay, [&](const View&, DrawList& out) {
      out.add(solid({0, 0, 16, 16}, {0, 1, 0, 1}, c.over));
      out.add(solid({0, 0, 16, 16}, {1, 0, 0, 1}, c.under));
    });
    Renderer::renderFrame();
    EXPECT_EQ(rgbaAt(Renderer::screen(), 8, 8), 0x00ff00ffu);
  }
  // Equal keys keep the order they were added in.
  FunctionSource source(DrawSpace::ScreenOverlay, [&](const View&, DrawList& out) {
    out.add(solid({0, 0, 16, 16}, {1, 0, 0, 1}));
    out.add(solid({0, 0, 16, 16}, {0, 0, 1, 1}));
  });
  Renderer::renderFrame();
  EXPECT_EQ(rgbaAt(Renderer::screen(), 8, 8), 0x0000ffffu);
}

TEST_F(FrameTest, CamerasDrawTheirLayersByDepthIntoTheirTargets) {
  engine::Camera* back = addCamera("Back");
  back->setClearFlags(engine::CameraClearFlags::SolidColor);
  back->setBackgroundColor({0, 0, 0.5f, 0});  // the screen shows it opaque
  // Masks hold one bit per layer: this camera takes layer 0, and the front one takes layer 5.
  back->setCullingMask(1 << 0);
  back->setDepth(0);
  engine::Camera* front = addCamera("Front");
  front->setClearFlags(engine::CameraClearFlags::Depth);  // keeps what the back camera drew
  front->setCullingMask(1 << 5);
  front->setDepth(1);

  // The view is 16 wide, so red covers x 0 to 8 and leaves the clear colour visible at x 10.
  FunctionSource world0(DrawSpace::World, [](const View& v, DrawList& out) {
    out.add(solid({0, 0, v.width / 2.0f, 16}, {1, 0, 0, 1}));
  }, 0);
  FunctionSource world5(DrawSpace::World, [](const View&, DrawList& out) {
    out.add(solid({0, 0, 16, 4}, {0, 1, 0, 1}));
  }, 5);
  FunctionSource overlay(DrawSpace::ScreenOverlay, [](const View&, DrawList& out) {
    out.add(solid({12, 12, 4, 4}, {1, 1, 1, 1}));
  });
  // Layer 31 is in neither camera's mask, so this square can appear through its explicit camera
  // alone. It sits at y 6 to 8, above the green band that the front camera draws later at y 0 to
  // 4, so nothing covers it.
  FunctionSource cameraSpace(DrawSpace::CameraSpace, [](const View&, DrawList& out) {
    out.add(solid({14, 6, 2, 2}, {1, 1, 0, 1}));
  }, 31, back);

  Renderer::renderFrame();
  const Framebuffer& s = Renderer::screen();
  EXPECT_EQ(rgbaAt(s, 10, 8), 0x000080ffu);  // back camera's clear colour, alpha forced opaque
  EXPECT_EQ(rgbaAt(s, 2, 8), 0xff0000ffu);   // layer 0 through the back camera
  EXPECT_EQ(rgbaAt(s, 2, 2), 0x00ff00ffu);   // layer 5 through the front camera, on top
  EXPECT_EQ(rgbaAt(s, 13, 13), 0xffffffffu); // overlay last
  EXPECT_EQ(rgbaAt(s, 15, 7), 0xffff00ffu);  // camera-space source, with its camera whatever the mask

  // A render target: the front camera draws into it, the screen keeps only the back camera.
  auto target = std::make_shared<RenderTexture>("rt", 8, 8);
  front->setTargetTexture(target);
  // With the Depth flag the target's old colour would be kept; a solid clear gives the transparent
  // upper half that is checked below.
  front->setClearFlags(engine::CameraClearFlags::SolidColor);
  front->setBackgroundColor({0, 0, 0, 0});
  Renderer::renderFrame();
  // This pixel was green in the first frame. It turns red because the layer 5 band now goes to the
  // target instead of the screen.
  EXPECT_EQ(rgbaAt(Renderer::screen(), 2, 2), 0xff0000ffu);
  EXPECT_EQ(rgbaAt(target->pixels(), 2, 2), 0x00ff00ffu);
  EXPECT_EQ(rgbaAt(target->pixels(), 2, 6), 0x00000000u);  // cleared transparent

  // ...and the target draws like a texture.
  FunctionSource shows(DrawSpace::ScreenOverlay, [&](const View&, DrawList& out) {
    // The 8x8 target is shown at its own size with its corner at (8, 8). Screen pixel (9, 9) is
    // therefore target pixel (1, 1), inside the green band, and (9, 14) is target pixel (1, 6),
    // which was cleared to transparent.
    Quad q = Quad::axisAligned({8, 8, 8, 8});
    q.texture = TextureSource::of(target.get());
    // A higher canvas value puts this quad above the other overlay source, whose quad has the
    // default key.
    q.key.canvas = 10;
    out.add(q);
  });
  Renderer::renderFrame();
  EXPECT_EQ(rgbaAt(Renderer::screen(), 9, 9), 0x00ff00ffu);
  EXPECT_EQ(rgbaAt(Renderer::screen(), 9, 14), 0x000080ffu);  // transparent part shows what is under
}

TEST_F(FrameTest, RenderTargetsAreDrawnBeforeTheScreenWhateverTheirDepth) {
  engine::Camera* screenCamera = addCamera("Screen");
  screenCamera->setCullingMask(1 << 1);
  screenCamera->setClearFlags(engine::CameraClearFlags::SolidColor);
  engine::Camera* targetCamera = addCamera("Target");
  targetCamera->setCullingMask(1 << 2);
  // The screen camera keeps its default depth. If depth alone set the order, the target could be
  // sampled before this camera had filled it.
  targetCamera->setDepth(5);
  auto target = std::make_shared<RenderTexture>("rt", 4, 4);
  targetCamera->setTargetTexture(target);
  // Sized from the view it is handed, so the quad fills the 4x4 target rather than assuming the
  // screen's 16x16.
  FunctionSource intoTarget(DrawSpace::World, [](const View& v, DrawList& out) {
    out.add(solid({0, 0, static_cast<float>(v.width), static_cast<float>(v.height)}, {0, 1, 0, 1}));
  }, 2);
  FunctionSource showsTarget(DrawSpace::World, [&](const View&, DrawList& out) {
    Quad q = Quad::axisAligned({0, 0, 16, 16});
    q.texture = TextureSource::of(target.get());
    out.add(q);
  }, 1);
  Renderer::renderFrame();
  EXPECT_EQ(rgbaAt(Renderer::screen(), 8, 8), 0x00ff00ffu);  // this frame's target, not an empty one
}

TEST_F(FrameTest, TheFrameStepRendersAtTheScreenSizeAndReportsFrames) {
  FunctionSource overlay(DrawSpace::ScreenOverlay, [](const View& v, DrawList& out) {
    out.add(solid({0, 0, static_cast<float>(v.width), static_cast<float>(v.height)}, {1, 0, 0, 1}));
  });
  std::vector<uint64_t> frames;
  int id = Renderer::addFrameListener([&](const Framebuffer& fb, uint64_t frame) {
    frames.push_back(frame);
    // Compared with the live screen size on each call, so the frame after the resize must already
    // arrive 24 wide.
    EXPECT_EQ(fb.width(), engine::Screen::width());
  });
  world_.step();
  EXPECT_TRUE(frames.empty());  // nothing renders until the step is installed
  Renderer::install();
  // Two steps give frames 1 and 2, and the step after the resize gives frame 3. The step before
  // install has not used up a number.
  world_.step(2);
  engine::Screen::setResolution(24, 10);
  world_.step();
  EXPECT_EQ(frames, (std::vector<uint64_t>{1, 2, 3}));
  EXPECT_EQ(Renderer::screen().width(), 24);
  EXPECT_EQ(Renderer::screen().height(), 10);
  // The far corner of the 24x10 screen: red here shows that the view handed to the source had the
  // new size too.
  EXPECT_EQ(rgbaAt(Renderer::screen(), 23, 9), 0xff0000ffu);
  Renderer::removeFrameListener(id);
  // The renderer is still installed, so this step checks that removing the listener is enough to
  // stop the reports.
  world_.step();
  EXPECT_EQ(frames.size(), 3u);
}

TEST_F(FrameTest, ScreenCaptureAndReadPixelsKeepTheBottomRowAtTheBottom) {
  FunctionSource overlay(DrawSpace::ScreenOverlay, [](const View&, DrawList& out) {
    out.add(solid({0, 0, 16, 1}, {1, 0, 0, 1}));  // the bottom row
  });
  Renderer::renderFrame();
  auto shot = Renderer::CaptureScreenshotAsTexture();
  ASSERT_EQ(shot->width(), 16);
  EXPECT_EQ(shot->GetPixel(3, 0), (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(shot->GetPixel(3, 1), (engine::Color{0, 0, 0, 1}));

  engine::Texture2D into("into", 4, 4);
  // Copies screen x 2 to 6, y 0 to 2 to position (1, 1). Four columns starting at x 1 reach one
  // past the 4-wide texture, and the call still succeeds. Screen (2, 0), on the red row, lands at
  // (1, 1), and (2, 1) lands at (1, 2).
  EXPECT_TRUE(ReadPixels({2, 0, 4, 2}, into, 1, 1));  // screen (active target none)
  EXPECT_EQ(into.GetPixel(1, 1), (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(into.GetPixel(1, 2), (engine::Color{0, 0, 0, 1}));
  EXPECT_EQ(into.GetPixel(0, 0), engine::Color::clear());  // untouched

  auto rt = std::make_shared<RenderTexture>("rt", 4, 4);
  rt->pixels().clear(engine::Color{0, 1, 0, 1});
  // With an active target, ReadPixels reads from it instead of the screen, so the texture turns
  // green.
  RenderTexture::setActive(rt);
  EXPECT_TRUE(ReadPixels({0, 0, 4, 4}, into, 0, 0));
  EXPECT_EQ(into.GetPixel(0, 0), (engine::Color{0, 1, 0, 1}));

  testsupport::LogCapture log;
  into.setReadable(false);
  EXPECT_FALSE(ReadPixels({0, 0, 4, 4}, into, 0, 0));
  EXPECT_TRUE(log.containsError("not readable"));
}

TEST_F(FrameTest, DrawingSeesTexturePixelsAsOfTheLastApply) {
  // Stretched over 16x16, each of the four texels covers 8x8 screen pixels: (1, 1) shows the
  // bottom-left one and (12, 12) the top-right one. Point sampling keeps neighbouring texels from
  // blending.
  auto tex = rendertest::makeTexture(2, 2, [](int, int) { return 0xff0000ffu; });
  FunctionSource overlay(DrawSpace::ScreenOverlay, [&](const View&, DrawList& out) {
    Quad q = Quad::axisAligned({0, 0, 16, 16});
    q.texture = TextureSource::of(*tex);
    q.pointSample = true;
    out.add(q);
  });
  Renderer::renderFrame();
  EXPECT_EQ(rgbaAt(Renderer::screen(), 1, 1), 0xff0000ffu);
  tex->SetPixel(0, 0, {0, 0, 1, 1});  // bottom-left
  // Reading back sees the write at once, while drawing waits for Apply.
  EXPECT_EQ(tex->GetPixel(0, 0), (engine::Color{0, 0, 1, 1}));
  Renderer::renderFrame();
  EXPECT_EQ(rgbaAt(Renderer::screen(), 1, 1), 0xff0000ffu);  // not applied yet
  tex->Apply();
  Renderer::renderFrame();
  EXPECT_EQ(rgbaAt(Renderer::screen(), 1, 1), 0x0000ffffu);
  EXPECT_EQ(rgbaAt(Renderer::screen(), 12, 12), 0xff0000ffu);

  testsupport::LogCapture log;
  tex->setReadable(false);
  EXPECT_EQ(tex->GetPixel(0, 0), engine::Color::clear());
  tex->SetPixel(0, 0, {1, 1, 1, 1});
  // Four colours is the right number for 2x2, so readability is the sole reason to refuse.
  // GetPixel, SetPixel and SetPixels log one line each, which makes the three counted next.
  EXPECT_FALSE(tex->SetPixels(std::vector<engine::Color>(4)));
  EXPECT_EQ(log.count("is not readable"), 3u);
  tex->setReadable(true);
  EXPECT_FALSE(tex->SetPixels(std::vector<engine::Color>(3)));
  EXPECT_TRUE(log.containsError("got 3 colours"));
  EXPECT_FALSE(tex->Reinitialize(0, 5));
}

TEST_F(FrameTest, MaterialsGreyAndClipByTheGlobalRectangle) {
  // The four globals are the corners of a rectangle. From minimum (4, 4) and maximum (8, 8) the
  // clip material derives position (4, 4) and size 8 - 4 = 4 each way.
  Shader::SetGlobalFloat("_CornerMinX", 4);
  Shader::SetGlobalFloat("_CornerMinY", 4);
  Shader::SetGlobalFloat("_CornerMaxX", 8);
  Shader::SetGlobalFloat("_CornerMaxY", 8);
  EXPECT_EQ(Shader::GetGlobalFloat("_CornerMaxY"), 8);
  // A global that was never set reads as 0 rather than failing.
  EXPECT_EQ(Shader::GetGlobalFloat("_Missing"), 0);
  engine::Material gray("UI_Gray", "UI/Gray");
  engine::Material clip("Clipped", "UI/GlobalClip");
  engine::Material plain("Plain", "UI/Default");
  plain.SetColor("_Color", {1, 1, 1, 0.5f});

  Quad q = solid({0, 0, 16, 16}, {1, 0, 0, 1});
  MaterialStyle::of(&gray).applyTo(q);
  EXPECT_EQ(q.effect, QuadEffect::Grayscale);
  Quad c = solid({0, 0, 16, 16}, {1, 0, 0, 1});
  MaterialStyle::of(&clip).applyTo(c);
  ASSERT_TRUE(c.clip.has_value());
  EXPECT_EQ(*c.clip, (Rect{4, 4, 4, 4}));
  Quad p = solid({0, 0, 16, 16}, {1, 0, 0, 1});
  MaterialStyle::of(&plain).applyTo(p);
  // The material's _Color multiplies the quad's own colour: 1 * 0.5 = 0.5.
  EXPECT_EQ(p.color.a, 0.5f);
  EXPECT_EQ(p.effect, QuadEffect::None);
  EXPECT_FALSE(p.clip.has_value());
  // Globals are set through static calls, so they are cleared here to keep the corners from
  // carrying over into later tests.
  Shader::clearGlobals();
}

TEST(PngEncoder, RoundTripsPixelsAndRefusesBadInput) {
  // Four pixels with alpha 255, 128, 0 and 40. The third is fully transparent yet has blue 255, so
  // the round trip holds only if colours are stored straight, not multiplied by alpha.
  const uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40};
  std::string error;
  auto png = engine::PngEncoder::encode(2, 2, rgba, &error);
  ASSERT_TRUE(png) << error;
  auto back = engine::PngDecoder::decode(*png, &error);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rgba, std::vector<uint8_t>(rgba, rgba + 16));
  // Also shows that the error pointer may be null.
  EXPECT_EQ(*engine::PngEncoder::encode(2, 2, rgba, nullptr), *png);  // deterministic
  EXPECT_FALSE(engine::PngEncoder::encode(0, 2, rgba, &error));
  EXPECT_FALSE(error.empty());

  testsupport::TempDir dir;
  testsupport::LogCapture log;
  Framebuffer fb(2, 2);
  EXPECT_TRUE(fb.writePng(dir / "ok.png"));
  // The parent folder does not exist; the write returns false and logs the path instead of
  // creating it.
  EXPECT_FALSE(fb.writePng(dir / "missing/folder/x.png"));
  EXPECT_TRUE(log.containsError("missing/folder/x.png"));
}
