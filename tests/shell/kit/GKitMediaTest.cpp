// GKit's textures, screenshots and UI utilities against real pixels and a real UI tree.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/assets/JpegDecoder.h"
#include "platform/assets/Texture2D.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Screen.h"
#include "platform/engine/testing/World.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiComponents.h"
#include "shell/core/CoroutineHelper.h"
#include "shell/kit/Base64.h"
#include "shell/kit/GKit.h"
#include "shell/kit/ScreenShots.h"
#include "support/ImageCompare.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using engine::Texture2D;
using shell::GKit;

// Pixels given as rows from the top, 0xRRGGBBAA.
std::shared_ptr<Texture2D> texture(int w, int h, const std::vector<uint32_t>& rows) {
  // Each value is unpacked from its top byte down: for c = 0 the shift is 24 and gives red, for c
  // = 3 it is 0 and gives alpha, so 0x5a1ec8ff becomes 5a, 1e, c8, ff. The caller must pass no
  // more than w * h values, because the writes are not checked against the texture's size.
  auto t = std::make_shared<Texture2D>("t", w, h);
  for (size_t i = 0; i < rows.size(); ++i) {
    for (int c = 0; c < 4; ++c) t->mutablePixels()[i * 4 + c] = static_cast<uint8_t>(rows[i] >> (24 - 8 * c));
  }
  return t;
}

// The inverse of texture(), so expected values can be written in the same notation. The bytes are
// widened to uint32_t before shifting, since a plain uint8_t would promote to signed int and a red
// of 0x80 or more would reach the sign bit.
std::vector<uint32_t> pixelsOf(const Texture2D& t) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < t.pixels().size(); i += 4) {
    const uint8_t* p = t.pixels().data() + i;
    out.push_back(uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]);
  }
  return out;
}

// 3x2: top row black, blue-ish, half-transparent orange; bottom row green, clear grey, faint.
std::shared_ptr<Texture2D> sample() {
  // The alphas matter as much as the colours: 0x80 is about 0.50, 0x28 is 40 / 255 or about 0.16,
  // and the clear grey keeps a colour under zero alpha. Changing them shifts the threshold and
  // duplicate tests below.
  return texture(3, 2, {0x000000ff, 0x5a1ec8ff, 0xff3c0a80, 0x1ef000ff, 0xc8c8c800, 0x0a141e28});
}

TEST(GKitTextures, CropCopiesFromTheOffsetAndRepeatsTheLastColumnAndRow) {
  auto src = sample();
  auto same = GKit::ScaleTextureCutOut(*src, 0, 0, 3, 2);
  ASSERT_TRUE(same);
  EXPECT_EQ(pixelsOf(*same), pixelsOf(*src));
  // From (1, 0), 2.5 x 3 pixels: 3 x 3, y counted from the bottom, so the extra row repeats the top one.
  auto crop = GKit::ScaleTextureCutOut(*src, 1, 0, 2.5f, 3);
  ASSERT_TRUE(crop);
  // A width of 2.5 gives 3 columns here, while ScaleTexture below turns 4.9 into 4, so the two
  // functions round fractional sizes differently.
  ASSERT_EQ(crop->width(), 3);
  ASSERT_EQ(crop->height(), 3);
  // Column 3 of the source does not exist, so the third output column takes column 2 again. Output
  // row y = 2 likewise falls back to source row 1, which is why the first two lines listed here
  // are equal.
  EXPECT_EQ(pixelsOf(*crop), (std::vector<uint32_t>{0x5a1ec8ff, 0xff3c0a80, 0xff3c0a80,  //
                                                    0x5a1ec8ff, 0xff3c0a80, 0xff3c0a80,  //
                                                    0xc8c8c800, 0x0a141e28, 0x0a141e28}));
}

// Expected values from a separate Python implementation of a texel-centre bilinear sample with clamped
// edges at (x / W, y / H), y counted from the bottom.
TEST(GKitTextures, ResizeSamplesBilinearlyAtTheCornerCoordinates) {
  auto out = GKit::ScaleTexture(*sample(), 4.9f, 3);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->width(), 4);
  ASSERT_EQ(out->height(), 3);
  // Traced for the first value: the output's top row is y = 2 / 3, which is 1.333 source rows, or
  // 0.833 after the half-texel shift. That mixes 1/6 of the green row with 5/6 of the black one:
  // 0x1e gives 5 and 0xf0 gives 40, hence 0x0528. Column 0 lies left of the first texel centre and
  // is clamped.
  EXPECT_EQ(pixelsOf(*out), (std::vector<uint32_t>{0x052800ff, 0x1f2d32f4, 0x6c3ac8d4, 0xbc373c8a,  //
                                                   0x19c800ff, 0x40c132ca, 0xb6acc82a, 0x543f4634,  //
                                                   0x1ef000ff, 0x49e632bf, 0xc8c8c800, 0x3a41491e}));
}

TEST(GKitTextures, BadSizesGiveNoneAndAnErrorLine) {
  testsupport::LogCapture log;
  auto src = sample();
  // NAN needs its own case because it compares false with everything, so a bare "w <= 0" test
  // would let it through. 16385 x 1 is tiny in area and fails on its side alone, while 16384 x
  // 16384 would be 268,435,456 pixels, 1 GiB of RGBA.
  const std::pair<float, float> sizes[] = {{0, 5}, {-3, 2}, {5, -1}, {1e9f, 2}, {NAN, 2}, {INFINITY, 2}, {16385, 1},
                                           {16384, 16384}};
  for (auto [w, h] : sizes) {
    EXPECT_FALSE(GKit::ScaleTexture(*src, w, h)) << w << "x" << h;
    EXPECT_FALSE(GKit::ScaleTextureCutOut(*src, 0, 0, w, h)) << w << "x" << h;
  }
  EXPECT_TRUE(log.containsError("bad texture size"));
  // Offsets far outside clamp to the edges instead of reading outside the image.
  auto far = GKit::ScaleTextureCutOut(*src, INT32_MIN, INT32_MAX, 1, 1);
  ASSERT_TRUE(far);
  EXPECT_EQ(pixelsOf(*far), std::vector<uint32_t>{0x000000ff});
}

TEST(GKitTextures, CleanTransparentRegionReplacesFaintPixelsOfReadableTextures) {
  auto t = sample();
  // The threshold of 0.2 corresponds to an alpha of 51, so the pixels with alpha 0 and 40 are
  // replaced by the given colour, alpha included, while the orange at 128 stays.
  GKit::CleanTransparentRegion(*t, 0.2f, {1, 1, 1, 1});
  EXPECT_EQ(pixelsOf(*t), (std::vector<uint32_t>{0x000000ff, 0x5a1ec8ff, 0xff3c0a80, 0x1ef000ff, 0xffffffff,
                                                 0xffffffff}));
  auto locked = sample();
  // With a threshold of 1.0 the orange pixel would be replaced too, so an unchanged image shows
  // that the readable flag alone stops the call.
  locked->setReadable(false);
  GKit::CleanTransparentRegion(*locked, 1.0f, {1, 1, 1, 1});
  EXPECT_EQ(pixelsOf(*locked), pixelsOf(*sample()));
  // Duplicating is the way to get editable pixels out of a locked texture. The copy is not byte
  // for byte: 0xc8c8c800 comes back as 0, because colour under zero alpha is lost.
  auto copy = GKit::DuplicateTexture(*locked);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->isReadable());
  EXPECT_EQ(copy->pixel(0, 0), 0x000000ffu);
  EXPECT_EQ(copy->pixel(1, 0), 0x5a1ec8ffu);
  EXPECT_EQ(copy->pixel(1, 1), 0u) << "a clear pixel stays clear";
}

TEST(GKitTextures, SlicesAreWholePiecesAndTheRest) {
  EXPECT_EQ(GKit::CutIntoSlices("0123456789", 4), (std::vector<std::string>{"0123", "4567", "89"}));
  // An exact multiple must not leave an empty piece at the end, and empty text gives no pieces at
  // all rather than one empty one.
  EXPECT_EQ(GKit::CutIntoSlices("01234567", 4), (std::vector<std::string>{"0123", "4567"}));
  EXPECT_EQ(GKit::CutIntoSlices("012", 100), std::vector<std::string>{"012"});
  EXPECT_TRUE(GKit::CutIntoSlices("", 4).empty());
}

TEST(GKitTextures, JpegExportDecodesBackToTheImageAndSlicesItsBase64) {
  // Flat colour blocks survive JPEG within a few levels.
  auto t = std::make_shared<Texture2D>("t", 32, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) {
      uint8_t* p = t->mutablePixels().data() + (static_cast<size_t>(y) * 32 + x) * 4;
      // The colour edge at x = 16 falls on a JPEG block boundary, even where chroma is stored at
      // half size, so no block mixes the two colours and the tolerance below can stay small.
      p[0] = x < 16 ? 200 : 20, p[1] = 100, p[2] = x < 16 ? 30 : 220, p[3] = 255;
    }
  }
  std::string error;
  auto slices = GKit::EncodeTextureToJPGAndBase64(*t, 4, 90, &error);
  ASSERT_TRUE(slices) << error;
  std::string joined;
  for (size_t i = 0; i < slices->size(); ++i) {
    // Only the last slice may be shorter than the requested 4 characters.
    if (i + 1 < slices->size()) {
      EXPECT_EQ((*slices)[i].size(), 4u);
    }
    joined += (*slices)[i];
  }
  // Integer division rounded up: 10 characters would need (10 + 3) / 4 = 3 slices.
  EXPECT_EQ(slices->size(), (joined.size() + 3) / 4);
  auto jpeg = shell::Base64::decode(joined);
  ASSERT_TRUE(jpeg);
  auto image = engine::JpegDecoder::decode(*jpeg, &error);
  ASSERT_TRUE(image) << error;
  ASSERT_EQ(image->width, 32);
  // Both points are on row 8 and well inside their own half, away from the colour edge.
  for (auto [x, r, b] : {std::tuple{4, 200, 30}, std::tuple{28, 20, 220}}) {
    const uint8_t* p = image->rgba.data() + (8 * 32 + x) * 4;
    EXPECT_NEAR(p[0], r, 6);
    EXPECT_NEAR(p[1], 100, 6);
    EXPECT_NEAR(p[2], b, 6);
  }
  // A slice longer than the text is one piece; bad slices and qualities are errors.
  auto whole = GKit::EncodeTextureToJPGAndBase64(*t, 1 << 30, 75, &error);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->size(), 1u);
  // A slice size of 0 could never advance through the text. For quality, 0 and 101 lie just
  // outside the accepted range.
  EXPECT_FALSE(GKit::EncodeTextureToJPGAndBase64(*t, 0, 75, &error));
  EXPECT_FALSE(GKit::EncodeTextureToJPGAndBase64(*t, 4, 0, &error));
  EXPECT_FALSE(GKit::EncodeTextureToJPGAndBase64(*t, 4, 101, &error));

  testsupport::TempDir dir;
  ASSERT_TRUE(GKit::SaveTexure2DToJPG(*t, dir / "shot.jpg"));
  std::ifstream in(dir / "shot.jpg", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string saved((std::istreambuf_iterator<char>(in)), {});
  auto back = engine::JpegDecoder::decode(saved, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->height, 16);
  testsupport::LogCapture log;
  // Missing parent folders are not created: the save returns false and logs an error under its own
  // name.
  EXPECT_FALSE(GKit::SaveTexure2DToJPG(*t, dir / "missing/folder/shot.jpg"));
  EXPECT_TRUE(log.containsError("SaveTexure2DToJPG"));
}

// A 64x48 screen: a camera clearing to dark blue under a "UI" root with a canvas of two images.
class GKitScreenTest : public ::testing::Test {
 protected:
  // The component types are registered before any UI component is added, and the screen size is
  // set before the first step so that the canvas is laid out at 64x48. The closing step draws one
  // frame, so tests start with a finished layout and a drawn screen.
  void SetUp() override {
    ui::registerUiComponents();
    engine::Screen::setResolution(64, 48);
    render::Renderer::reset();
    render::Renderer::install();
    auto* cam = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
    cam->setClearFlags(engine::CameraClearFlags::SolidColor);
    cam->setBackgroundColor({0, 0, 0.5f, 1});
    camera = cam;
    auto* root = engine::GameObject::Create("UI");
    canvas = engine::GameObject::Create("Canvas");
    canvas->transform()->SetParent(root->transform(), false);
    canvas->AddComponent<ui::Canvas>();
    ui::RectTransform::ensure(canvas);
    canvas->AddComponent<ui::GraphicRaycaster>();
    // RayCastUI needs this object at the path "UI/EventSystem", so its name and its parent are
    // part of the fixture's contract.
    auto* events = engine::GameObject::Create("EventSystem");
    events->transform()->SetParent(root->transform(), false);
    events->AddComponent<ui::EventSystem>();
    // The panel covers the left half at full height. The template's square spans x 40 to 56 and y
    // 8 to 24 from the bottom, which leaves the right edge of the screen as bare background.
    box("Panel", {0, 0}, {32, 48}, {1, 0, 0, 1});
    box("ItemTemplate", {40, 8}, {16, 16}, {0, 1, 0, 1});
    world.step();
  }
  void TearDown() override {
    render::Renderer::uninstall();
    render::Renderer::reset();
  }
  // With both anchors and the pivot at (0, 0), the anchored position is the box's bottom left
  // corner on the canvas and the size delta is its full size.
  engine::GameObject* box(const std::string& name, glm::vec2 at, glm::vec2 size, engine::Color color) {
    auto* go = engine::GameObject::Create(name);
    go->transform()->SetParent(canvas->transform(), false);
    auto* rt = ui::RectTransform::ensure(go);
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setPivot({0, 0});
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(at);
    go->AddComponent<ui::Image>()->setColor(color);
    return go;
  }

  // As a member, the world outlives TearDown, so the renderer is uninstalled while the scene still
  // exists.
  engine::testing::World world;
  engine::Camera* camera = nullptr;
  engine::GameObject* canvas = nullptr;
};

TEST_F(GKitScreenTest, ScreenshotsHoldWhatTheFrameDrew) {
  // The callbacks write to these locals by reference during world.step(), so they must stay alive
  // until that step has returned.
  std::shared_ptr<Texture2D> captured, read, throughCamera;
  shell::ScreenShots::ScreenCapture("ignored.png", [&](std::shared_ptr<Texture2D> t) { captured = std::move(t); });
  shell::ScreenShots::ReadPixels("", [&](std::shared_ptr<Texture2D> t) { read = std::move(t); });
  shell::ScreenShots::ReadPixelsWithCamera(camera, "", [&](std::shared_ptr<Texture2D> t) { throughCamera = std::move(t); });
  EXPECT_FALSE(captured) << "handed over at the end of the frame";
  world.step();
  ASSERT_TRUE(captured && read && throughCamera);
  const render::Framebuffer& screen = render::Renderer::screen();
  for (const auto& shot : {captured, read}) {
    ASSERT_EQ(shot->width(), 64);
    ASSERT_EQ(shot->height(), 48);
    EXPECT_EQ(shot->pixels(), screen.toStraightRgba());
  }
  // x = 4 is inside the red panel and x = 60 is right of both boxes. There the clear colour shows,
  // whose blue of 0.5 is stored as 0x80.
  EXPECT_EQ(captured->pixel(4, 4), 0xff0000ffu);
  EXPECT_EQ(captured->pixel(60, 4), 0x000080ffu);
  // The camera alone draws the clear colour: the overlay canvas is not what it sees.
  EXPECT_EQ(throughCamera->pixel(4, 4), 0x000080ffu);
  // The shot has to take the camera off its temporary target afterwards, or later frames would no
  // longer reach the screen.
  EXPECT_EQ(camera->targetTexture(), nullptr) << "the camera draws to the screen again";
  EXPECT_FALSE(std::filesystem::exists("ignored.png"));
}

TEST_F(GKitScreenTest, AHeadlessRunThatDrawsNoFramesStillGetsTheScreenInItsShot) {
  // From here a step draws no frame by itself, so the pixels have to come from a draw made for the
  // shot. TearDown repeats both calls, which therefore must tolerate being run twice.
  render::Renderer::uninstall();
  render::Renderer::reset();
  std::shared_ptr<Texture2D> captured, read;
  shell::ScreenShots::ScreenCapture("", [&](std::shared_ptr<Texture2D> t) { captured = std::move(t); });
  shell::ScreenShots::ReadPixels("", [&](std::shared_ptr<Texture2D> t) { read = std::move(t); });
  world.step();
  ASSERT_TRUE(captured && read);
  EXPECT_EQ(captured->pixel(4, 4), 0xff0000ffu);
  EXPECT_EQ(read->pixel(60, 4), 0x000080ffu);
}

TEST_F(GKitScreenTest, ACallbackMayTearTheRunnerDownAndStartAnotherShot) {
  int shots = 0;
  // This is a std::function rather than auto because the lambda passes itself on, and a lambda
  // cannot name its own variable while the type is still being deduced.
  std::function<void(std::shared_ptr<Texture2D>)> again = [&](std::shared_ptr<Texture2D> t) {
    ASSERT_TRUE(t);
    if (++shots == 1) {
      // The runner is destroyed from inside a callback that it is itself running, so its code must
      // not rely on its own object once the callback returns.
      shell::CoroutineHelper::Destroy();  // as a restart's teardown does
      shell::ScreenShots::ReadPixels("", again);
    }
  };
  shell::ScreenShots::ReadPixels("", again);
  // The second shot is requested while the first is being delivered and needs a later frame. The
  // spare step would also expose a callback that runs a third time.
  world.step(3);
  EXPECT_EQ(shots, 2);
}

TEST_F(GKitScreenTest, ScreenshotOfADestroyedCameraOrWithoutACallbackSaysSo) {
  testsupport::LogCapture log;
  shell::ScreenShots::ReadPixels("", nullptr);
  EXPECT_TRUE(log.containsError("needs a callback"));
  bool called = false;
  // Starting from a real texture makes the later check meaningful: the pointer is empty only if
  // the callback was handed an empty one.
  std::shared_ptr<Texture2D> got = std::make_shared<Texture2D>("x", 1, 1);
  shell::ScreenShots::ReadPixelsWithCamera(camera, "", [&](std::shared_ptr<Texture2D> t) {
    called = true;
    got = std::move(t);
  });
  // The camera goes away between the request and the end of the frame. The callback must still
  // run, since a caller waiting for its shot would otherwise never hear back.
  engine::Object::DestroyImmediate(camera->gameObject());
  world.step();
  EXPECT_TRUE(called);
  EXPECT_FALSE(got);
  EXPECT_TRUE(log.containsError("camera was destroyed"));
}

TEST_F(GKitScreenTest, RenderTargetsReadAndSaveAsJpeg) {
  auto target = std::make_shared<render::RenderTexture>("rt", 8, 4);
  target->pixels().clear(engine::Color{0, 1, 0, 1});
  auto t = GKit::GetRTPixels(*target);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width(), 8);
  // (7, 3) is the last pixel of the 8x4 target, so the read has to cover the full width and
  // height.
  EXPECT_EQ(t->pixel(7, 3), 0x00ff00ffu);
  testsupport::TempDir dir;
  // The temporary stream closes at the end of this statement, so the old content is on disk before
  // the save has to replace it.
  std::ofstream(dir / "old.jpg") << "old";
  ASSERT_TRUE(GKit::SaveRenderTexureToJPG(*target, dir / "old.jpg"));
  std::ifstream in(dir / "old.jpg", std::ios::binary);
  std::string saved((std::istreambuf_iterator<char>(in)), {});
  EXPECT_TRUE(engine::JpegDecoder::isJpeg(saved));
}

TEST_F(GKitScreenTest, RayCastUIHitsElementsButNotTemplates) {
  std::string error;
  // The result has three states: true for a hit, false for no hit, and none when the question
  // cannot be answered. (10, 10) lies in the panel, (45, 12) in the template's square and (60, 40)
  // in neither.
  EXPECT_EQ(GKit::RayCastUI(10, 10, &error), true);
  EXPECT_EQ(GKit::RayCastUI(45, 12, &error), false) << "a template's object";
  EXPECT_EQ(GKit::RayCastUI(60, 40, &error), false) << "nothing there";
  engine::Object::DestroyImmediate(engine::GameObject::Find("UI/EventSystem"));
  EXPECT_EQ(GKit::RayCastUI(10, 10, &error), std::nullopt);
  EXPECT_NE(error.find("UI/EventSystem"), std::string::npos);
}

TEST_F(GKitScreenTest, ParticleSystemUseUnscaledTimeReadsTheMainSettings) {
  auto* system = engine::GameObject::Create("Sparks")->AddComponent<engine::ParticleSystem>();
  EXPECT_FALSE(GKit::ParticleSystemUseUnscaledTime(*system));
  // main() hands out the live settings by reference, so this assignment changes the system itself.
  system->main().useUnscaledTime = true;
  EXPECT_TRUE(GKit::ParticleSystemUseUnscaledTime(*system));
}

TEST_F(GKitScreenTest, LastTouchAndLinksUnderAPoint) {
  // Before any touch the result is -10000 on all axes, a point far off the screen. Once there is a
  // touch, z is 0.
  EXPECT_EQ(GKit::GetLastTouchPostion(), glm::vec3(-10000, -10000, -10000));
  engine::Input::injectTouches({{3, {12, 34}, {0, 0}, engine::TouchPhase::Began, 1}});
  world.step();
  EXPECT_EQ(GKit::GetLastTouchPostion(), glm::vec3(12, 34, 0));

  auto* label = engine::GameObject::Create("Label");
  label->transform()->SetParent(canvas->transform(), false);
  auto* rt = ui::RectTransform::ensure(label);
  rt->setAnchorMin({0, 0});
  rt->setAnchorMax({0, 0});
  rt->setPivot({0, 0});
  // The label fills the whole canvas, so the miss checked at the end comes from the link boxes and
  // not from the label's own edge.
  rt->setSizeDelta({64, 48});
  auto* text = label->AddComponent<ui::Text>();
  text->setFontSize(12);
  text->setText("<link=a>AA</link>  <link=b>BB</link>");
  world.step();
  const auto& links = text->layout().links();
  ASSERT_EQ(links.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const auto& box = links[static_cast<size_t>(i)].boxes.at(0);
    // Link boxes are in the label's local space while the lookup takes a world position, so the
    // centre is transformed first. The result is the link's index in the order of the text.
    glm::vec3 centre = label->transform()->TransformPoint({box.x + box.width / 2, box.y + box.height / 2, 0});
    EXPECT_EQ(GKit::TMPFindIntersectingLink(*text, centre, nullptr), i);
  }
  // Near the top right corner, inside the label but outside both link boxes. A NAN coordinate must
  // likewise give -1.
  EXPECT_EQ(GKit::TMPFindIntersectingLink(*text, {63, 45, 0}, nullptr), -1);
  EXPECT_EQ(GKit::TMPFindIntersectingLink(*text, {NAN, 1, 0}, nullptr), -1);
}

}  // namespace
