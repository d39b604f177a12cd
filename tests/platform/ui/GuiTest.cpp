#include <gmock/gmock.h>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Screen.h"
#include "platform/engine/testing/World.h"
#include "platform/render/Renderer.h"
#include "platform/ui/GUI.h"
#include "support/ImageCompare.h"
#include "support/LogCapture.h"

namespace uitest {
namespace {

// A draggable window with a label, as an overlay component draws it.
class Overlay : public engine::Component {
 public:
  void OnGUI() override {
    // The style is copied from the skin on the first OnGUI call and reused from then on.
    if (!styled) {
      style = ui::GUI::skin().label;
      style.textColor = engine::Color::white();
      style.alignment = render::TextAnchor::MiddleCenter;
      style.fontSize = 20;
      styled = true;
    }
    ui::GUI::setColor({0, 1, 0, 0.6f});
    // The returned rectangle holds any drag movement; without the assignment the window would be
    // drawn at its old place in the next frame.
    rect = ui::GUI::Window(0, rect, [this](int) {
      // Coordinates inside the window start at its own upper-left corner, so the label fills it
      // from (0, 0).
      ui::GUI::Label({0, 0, rect.width, rect.height}, "60 FPS", style);
      // The handle is far larger than the window, so a press anywhere in it can start a drag.
      ui::GUI::DragWindow({0, 0, 10000, 10000});
    }, "");
  }
  ui::Rect rect{200, 50, 70, 50};
  ui::GUIStyle style;
  bool styled = false;
};

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::GUI::reset();
    engine::Screen::setResolution(400, 300);
    render::Renderer::install();
    overlay = engine::GameObject::Create("FPS")->AddComponent<Overlay>();
    // One frame is drawn here, so a test can sample the screen straight away.
    world.step();
  }
  void TearDown() override {
    render::Renderer::uninstall();
    ui::GUI::reset();
  }
  engine::testing::World world;
  Overlay* overlay = nullptr;
};

TEST_F(GuiTest, AWindowIsDrawnTintedAndDraggedByItsHandle) {
  // The window covers (200, 50)-(270, 100) from the top-left: y from the bottom, 200 to 250.
  uint32_t inside = testsupport::rgbaAt(render::Renderer::screen(), 205, 245);
  // The window's dark grey times the GUI colour (0, 1, 0, 0.6) over the black screen: 0.15 * 0.51 green.
  EXPECT_NEAR(static_cast<int>((inside >> 16) & 0xff), 20, 2);
  EXPECT_EQ((inside >> 24) & 0xff, (inside >> 8) & 0xff) << "no red, no blue over black";
  // The mask drops alpha, and x = 150 lies left of the window, so the colour must be pure black.
  EXPECT_EQ(testsupport::rgbaAt(render::Renderer::screen(), 150, 245) & 0xffffff00, 0u);

  engine::Input::injectMousePosition({210, 240, 0});  // 10 px into the window
  engine::Input::injectMouseButtonDown(0);
  world.step();
  engine::Input::injectMousePosition({110, 140, 0});
  world.step();
  EXPECT_EQ(overlay->rect.x, 100);
  // The mouse went down by 100 px, from 240 to 140, which raises a y counted from the top: 50 +
  // 100 = 150.
  EXPECT_EQ(overlay->rect.y, 150);
  engine::Input::injectMouseButtonUp(0);
  world.step();
  engine::Input::injectMousePosition({300, 20, 0});
  world.step();
  EXPECT_EQ(overlay->rect.x, 100) << "released, it stays";
  // The window's top edge is now at 300 - 150 = 150 from the bottom, so (105, 145) is the same
  // spot within it as the first sample.
  EXPECT_NEAR(static_cast<int>((testsupport::rgbaAt(render::Renderer::screen(), 105, 145) >> 16) & 0xff), 20, 2);
}

TEST_F(GuiTest, BadRectanglesAreLoggedAndSkipped) {
  testsupport::LogCapture log;
  overlay->rect = {NAN, 0, 10, 10};
  world.step();
  EXPECT_TRUE(log.containsError("[GUI.Window] window 0: (nan, 0, 10, 10) is not a finite rectangle"));
}

// Two buttons of a page that may be hidden; counts the clicks each gives.
class Buttons : public engine::Component {
 public:
  void OnGUI() override {
    if (!shown) return;
    if (ui::GUI::Button({20, 20, 100, 40}, "A")) ++clicksA;
    if (ui::GUI::Button({20, 100, 100, 40}, "B")) ++clicksB;
  }
  bool shown = true;
  int clicksA = 0, clicksB = 0;
};

TEST_F(GuiTest, AButtonReleasedWhileHiddenForgetsItsPressAndAPressElsewhereNeverClicksIt) {
  auto* page = engine::GameObject::Create("Page")->AddComponent<Buttons>();
  world.step();
  auto press = [&](glm::vec2 at) {  // GUI coordinates, y down
    engine::Input::injectMousePosition({at.x, 300 - at.y, 0});
    engine::Input::injectMouseButtonDown(0);
    world.step();
  };
  auto release = [&](glm::vec2 at) {
    engine::Input::injectMousePosition({at.x, 300 - at.y, 0});
    engine::Input::injectMouseButtonUp(0);
    world.step();
  };
  press({50, 40});
  page->shown = false;
  release({50, 40});  // not drawn: no click, and the press is over
  page->shown = true;
  world.step();
  press({300, 250});  // outside every button
  release({50, 40});  // over A
  EXPECT_EQ(page->clicksA, 0);
  press({50, 120});   // pressed on B, released over A: neither clicks
  release({50, 40});
  EXPECT_EQ(page->clicksA, 0);
  EXPECT_EQ(page->clicksB, 0);
  press({50, 40});
  release({50, 40});
  EXPECT_EQ(page->clicksA, 1);
}

TEST_F(GuiTest, AButtonKeepsItsPressWhenItMovesBeforeTheRelease) {
  struct Moving : engine::Component {
    void OnGUI() override {
      if (ui::GUI::Button({x, 20, 100, 40}, "Go")) ++clicks;
    }
    float x = 20;
    int clicks = 0;
  };
  auto* moving = engine::GameObject::Create("Moving")->AddComponent<Moving>();
  world.step();
  engine::Input::injectMousePosition({50, 260, 0});
  engine::Input::injectMouseButtonDown(0);
  world.step();
  moving->x = 30;  // the same button, a little further right
  engine::Input::injectMouseButtonUp(0);
  world.step();
  EXPECT_EQ(moving->clicks, 1);
}

}  // namespace
}  // namespace uitest
