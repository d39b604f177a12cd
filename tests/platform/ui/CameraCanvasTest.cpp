/*
 * Checks two routes through the canvas system: a canvas rendered through a camera into a texture,
 * and touch input that reaches several buttons at once. The first test builds a camera, a canvas
 * bound to it and a half-width bar, then renders by hand and samples pixels. The second injects a
 * touch list before each world step, because presses and releases are worked out from the change
 * between frames.
 */
#include <gmock/gmock.h>

#include "platform/engine/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiFixture.h"
#include "support/ImageCompare.h"

namespace uitest {
namespace {

// A camera canvas covers its camera's target: sized to it, drawn into it, and left out of the screen.
TEST_F(UiTest, ACameraCanvasFillsItsCamerasTarget) {
  auto* cameraObject = engine::GameObject::Create("Camera");
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  auto target = std::make_shared<render::RenderTexture>("target", 120, 60);
  camera->setTargetTexture(target);
  // Clearing to black gives the part the bar leaves uncovered a known colour.
  camera->setClearFlags(engine::CameraClearFlags::SolidColor);
  camera->setBackgroundColor(engine::Color::black());

  auto* hud = engine::GameObject::Create("Hud");
  auto* hudCanvas = hud->AddComponent<ui::Canvas>();
  hudCanvas->setRenderMode(ui::RenderMode::ScreenSpaceCamera);
  hudCanvas->setWorldCamera(camera);
  auto* bar = engine::GameObject::Create("Bar");
  bar->transform()->SetParent(hud->transform(), false);
  auto* rt = ui::RectTransform::ensure(bar);
  rt->setAnchorMin({0, 0});
  rt->setAnchorMax({0.5f, 1});  // the left half
  // A size delta of zero makes the bar exactly as large as its anchors span: x from 0 to 60 of the
  // 120 pixels, over the full height. The sample at x = 10 is therefore red and the one at x = 100
  // shows the background.
  rt->setSizeDelta({0, 0});
  bar->AddComponent<ui::Image>()->setColor({1, 0, 0, 1});
  world.step();

  EXPECT_EQ(ui::RectTransform::of(hud)->rect().width, 120);
  EXPECT_EQ(ui::RectTransform::of(hud)->rect().height, 60);
  render::Renderer::render(*camera);
  // Pixels are packed with red in the top byte and alpha in the lowest, so this is opaque red.
  EXPECT_EQ(testsupport::rgbaAt(target->pixels(), 10, 30), 0xff0000ffu);
  EXPECT_EQ(testsupport::rgbaAt(target->pixels(), 100, 30), 0x000000ffu);
}

// Two fingers on two buttons: each press is its own pointer and each button clicks once.
TEST_F(UiTest, TwoFingersClickTwoButtons) {
  int left = 0, right = 0;
  for (auto [name, x, counter] : {std::tuple{"Left", 100.0f, &left}, std::tuple{"Right", 300.0f, &right}}) {
    auto* go = box(name, {x, 150}, {80, 80});
    // The pointer is captured by value because the loop variables are gone by the time the button
    // is clicked.
    go->AddComponent<ui::Button>()->onClick().AddListener([counter] { ++*counter; });
  }
  world.step();
  engine::Input::injectTouches({{0, {100, 150}, {0, 0}, engine::TouchPhase::Began, 1},
                                {1, {300, 150}, {0, 0}, engine::TouchPhase::Began, 1}});
  world.step();
  // The second finger stays listed as Stationary while the first lifts, so the left button clicks
  // and the right one is still held.
  engine::Input::injectTouches({{0, {100, 150}, {0, 0}, engine::TouchPhase::Ended, 1},
                                {1, {300, 150}, {0, 0}, engine::TouchPhase::Stationary, 1}});
  world.step();
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 0);
  engine::Input::injectTouches({{1, {300, 150}, {0, 0}, engine::TouchPhase::Ended, 1}});
  world.step();
  EXPECT_EQ(right, 1);
  // Finger 0 has been lifted, so its pointer is no longer over anything.
  EXPECT_FALSE(ui::EventSystem::current()->IsPointerOverGameObject(0));
}

}  // namespace
}  // namespace uitest
