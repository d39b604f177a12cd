/*
 * Renders complete UI screens and compares them with stored images, then checks what drawing
 * problems put in the log. The fixture builds one design of stretched and corner-anchored
 * rectangles under a scaling canvas, so a single layout can be drawn at two resolutions. The first
 * test also presses the button and compares single pixels before and after. The second holds back
 * a sprite atlas and sets up a rectangle with overflowing corners, counting the messages over
 * several frames.
 */
#include <gmock/gmock.h>

#include "platform/assets/Sprite.h"
#include "platform/assets/SpriteAtlasManager.h"
#include "platform/assets/Texture2D.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFixture.h"
#include "support/ImageCompare.h"
#include "support/LogCapture.h"

namespace uitest {
namespace {

// GS_SOURCE_DIR has to be defined by the build as a string holding the root of the source tree.
std::string golden(const std::string& name) {
  return std::string(GS_SOURCE_DIR) + "/tests/platform/ui/golden/" + name + ".png";
}

// A 16x16 panel texture: a dark 4-pixel frame around a light centre, for sliced drawing.
std::shared_ptr<engine::Sprite> panelSprite() {
  auto texture = std::make_shared<engine::Texture2D>("panel", 16, 16);
  auto& px = texture->mutablePixels();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      bool frame = x < 4 || y < 4 || x >= 12 || y >= 12;
      // Rows of 16 pixels, four bytes each: pixel (5, 2) starts at byte (2 * 16 + 5) * 4 = 148.
      uint8_t* p = px.data() + (static_cast<size_t>(y) * 16 + x) * 4;
      p[0] = frame ? 40 : 230;
      p[1] = frame ? 60 : 220;
      p[2] = frame ? 120 : 200;
      p[3] = 255;
    }
  texture->Apply();
  auto sprite = std::make_shared<engine::Sprite>("panel", texture, engine::Sprite::Rect{0, 0, 16, 16},
                                                 glm::vec2(0.5f));
  // The border must equal the frame's width in the loop above, so that slicing keeps the corners
  // at their size and stretches just the rest.
  sprite->setBorder({4, 4, 4, 4});
  return sprite;
}

// A 300x200 design: a sliced panel, a title, a tinted button, and a masked strip of squares.
class UiGoldenTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    auto* scaler = canvasObject->AddComponent<ui::CanvasScaler>();
    scaler->setUiScaleMode(ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->setReferenceResolution({300, 200});
    // Weighs width and height equally. At 600x300 the width is 2 times the reference and the
    // height 1.5 times, so the scale falls between the two; at 300x200 it is 1.
    scaler->setMatchWidthOrHeight(0.5f);

    auto* background = stretch("Background", canvasObject, 0);
    background->AddComponent<ui::Image>()->setColor({0.12f, 0.14f, 0.18f, 1});

    auto* panel = stretch("Panel", background, 12);
    auto* panelImage = panel->AddComponent<ui::Image>();
    panelImage->setSprite(panelSprite());
    panelImage->setType(ui::Image::Type::Sliced);

    auto* title = stretch("Title", panel, 0);
    auto* titleRect = ui::RectTransform::of(title);
    // `stretch` left the upper anchor at (1, 1), so raising the lower one to the top edge makes a
    // band across the panel. The offsets then count from that edge: 8 in from each side, and from
    // 40 to 8 below the top, which is 32 high.
    titleRect->setAnchorMin({0, 1});
    titleRect->setOffsetMin({8, -40});
    titleRect->setOffsetMax({-8, -8});
    auto* text = title->AddComponent<ui::Text>();
    // Covers bold, a colour tag and Chinese characters in one line.
    text->setText("<b>Shop</b> <color=#c03030>sale</color> 商店");
    text->setFontSize(20);
    text->setAlignment(render::TextAnchor::MiddleCenter);
    text->setColor({0.1f, 0.1f, 0.15f, 1});

    auto* okObject = engine::GameObject::Create("OK");
    okObject->transform()->SetParent(panel->transform(), false);
    auto* ok = ui::RectTransform::ensure(okObject);
    // Anchors and pivot share the panel's lower right corner, so the button keeps its 10-unit
    // margins there whatever size the panel takes. At 300x200 the panel ends at x = 288 and the
    // button covers 198-278 by 22-52.
    ok->setAnchorMin({1, 0});
    ok->setAnchorMax({1, 0});
    ok->setPivot({1, 0});
    ok->setSizeDelta({80, 30});
    ok->setAnchoredPosition({-10, 10});
    okObject->AddComponent<ui::Image>()->setColor({0.2f, 0.7f, 0.3f, 1});
    okObject->AddComponent<ui::Button>();

    auto* strip = engine::GameObject::Create("Strip");
    strip->transform()->SetParent(panel->transform(), false);
    auto* stripRect = ui::RectTransform::ensure(strip);
    stripRect->setAnchorMin({0, 0});
    stripRect->setAnchorMax({0, 0});
    stripRect->setPivot({0, 0});
    stripRect->setSizeDelta({150, 60});
    stripRect->setAnchoredPosition({10, 50});
    strip->AddComponent<ui::RectMask2D>();
    for (int i = 0; i < 5; ++i) {
      // Centres run from -55 to 105 in steps of 40, measured from the strip's centre, and the
      // strip ends at 75. Item3 covers 48-82 and is cut by the mask; Item4 starts at 88 and lies
      // wholly outside it.
      auto* square = box("Item" + std::to_string(i), {-55.0f + 40 * i, 0}, {34, 34}, strip);
      // `box` brings its own graphic, which is disabled so that just the coloured image shows. It
      // must be looked up before the image is added, since an Image is a Graphic too.
      square->GetComponent<ui::Graphic>()->setEnabled(false);
      square->AddComponent<ui::Image>()->setColor({0.9f - 0.15f * i, 0.4f, 0.2f + 0.15f * i, 1});
    }
  }

  // Makes a child that fills its parent except for a margin. The anchors sit in opposite corners
  // and the offsets count from them, so an inset of 12 gives (12, 12) and (-12, -12).
  engine::GameObject* stretch(const std::string& name, engine::GameObject* parent, float inset) {
    auto* go = engine::GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    auto* rt = ui::RectTransform::ensure(go);
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({1, 1});
    rt->setOffsetMin({inset, inset});
    rt->setOffsetMax({-inset, -inset});
    return go;
  }
};

TEST_F(UiGoldenTest, AScreenDrawsTheSameAtTwoScreenSizes) {
  render::Renderer::install();
  struct Size {
    int width, height;
    const char* name;
  };
  for (Size size : {Size{300, 200, "screen_300x200"}, Size{600, 300, "screen_600x300"}}) {
    SCOPED_TRACE(size.name);
    // The size is set before the step, so the frame being compared is laid out and drawn for it.
    engine::Screen::setResolution(size.width, size.height);
    world.step();
    EXPECT_TRUE(testsupport::matchesGolden(render::Renderer::screen(), golden(size.name)));
  }
  // Pressing the button tints it: the frame changes where the button is and nowhere else.
  render::Framebuffer before = render::Renderer::screen();
  // The loop ended at 600x300, so these are pixels of that size: near the lower right corner,
  // inside the button.
  engine::Input::injectMousePosition({560, 40, 0});
  engine::Input::injectMouseButtonDown(0);
  world.step(20);
  EXPECT_NE(testsupport::rgbaAt(before, 560, 40), testsupport::rgbaAt(render::Renderer::screen(), 560, 40));
  // This pixel is on the panel, below the strip and left of the button.
  EXPECT_EQ(testsupport::rgbaAt(before, 100, 40), testsupport::rgbaAt(render::Renderer::screen(), 100, 40));
  render::Renderer::uninstall();
}

// What is wrong with a graphic is said once, naming it, not once a frame.
TEST_F(UiGoldenTest, ADrawingProblemIsLoggedOnceNamingItsCause) {
  testsupport::LogCapture log;
  render::Renderer::install();
  engine::SpriteAtlasManager::AtlasCallback answer;
  // The handler keeps the callback instead of calling it, so the atlas stays pending until the
  // test answers. It refers to a local variable and is therefore removed before the test returns.
  int handler = engine::SpriteAtlasManager::atlasRequested.add(
      [&](const std::string&, engine::SpriteAtlasManager::AtlasCallback done) { answer = std::move(done); });
  auto waiting = std::make_shared<engine::Sprite>("gem", "loot_atlas", "gem");
  engine::SpriteAtlasManager::bindLater(waiting);
  // Calling an empty std::function throws, so the test stops here if no request came.
  ASSERT_TRUE(answer) << "the atlas was asked for";
  auto* icon = stretch("Icon", canvasObject, 20);
  icon->AddComponent<ui::Image>()->setSprite(waiting);
  // Finite numbers whose corners are not: a huge rectangle scaled up.
  auto* huge = stretch("Huge", canvasObject, 0);
  // 1e30 fits in a float, but scaled by 1e30 it would be 1e60, far past the largest float of about
  // 3.4e38.
  ui::RectTransform::of(huge)->setSizeDelta({1e30f, 1e30f});
  huge->transform()->setLocalScale({1e30f, 1e30f, 1});
  huge->AddComponent<ui::Image>();
  world.step(5);
  EXPECT_EQ(log.count("gem"), 1u) << "a warning while the atlas may still come";
  EXPECT_FALSE(log.containsError("gem"));
  EXPECT_EQ(log.count("Huge"), 1u);
  EXPECT_FALSE(log.contains("non-finite corners"));
  // A null answer settles the request as failed. The waiting sprite then becomes an error, logged
  // once more over the next five frames, which takes the count from 1 to 2.
  answer(nullptr);  // it cannot come now
  world.step(5);
  EXPECT_EQ(log.count("gem"), 2u);
  EXPECT_TRUE(log.containsError("sprite gem has no texture: atlas loot_atlas"));
  engine::SpriteAtlasManager::atlasRequested.remove(handler);
  render::Renderer::uninstall();
}

}  // namespace
}  // namespace uitest
