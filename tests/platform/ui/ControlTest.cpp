/*
 * Exercises buttons, toggles and the canvas scaler the way a player meets them: a test places
 * controls, injects taps or mouse input at screen points, steps the world and reads state, colours
 * and recorded changes. Colour changes fade over several frames, so tests step beyond the fade
 * before they compare a final tint. Layout is also read after a step, once a new screen size or
 * scaler setting has been applied.
 */
#include <gmock/gmock.h>

#include "platform/engine/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiFixture.h"

using ::testing::ElementsAre;

namespace uitest {
namespace {

// Each channel may be off by a thousandth, which absorbs the rounding of fades and products.
void expectColor(const engine::Color& c, float r, float g, float b, float a) {
  EXPECT_NEAR(c.r, r, 1e-3f);
  EXPECT_NEAR(c.g, g, 1e-3f);
  EXPECT_NEAR(c.b, b, 1e-3f);
  EXPECT_NEAR(c.a, a, 1e-3f);
}

class ControlTest : public UiTest {
 protected:
  // The button is 100 by 50 around the given point, so one at (100, 100) is hit for x from 50 to
  // 150 and y from 75 to 125. It has been through one frame when it is returned, so a test can tap
  // it at once.
  ui::Button* button(const std::string& name, glm::vec2 at) {
    auto* go = box(name, at, {100, 50});
    go->AddComponent<ui::Image>();
    auto* b = go->AddComponent<ui::Button>();
    world.step();
    return b;
  }
};

TEST_F(ControlTest, ButtonClicksOnlyWhileInteractable) {
  auto* b = button("OK", {100, 100});
  int clicks = 0;
  b->onClick().AddListener([&] { ++clicks; });
  tap({100, 100});
  EXPECT_EQ(clicks, 1);
  b->setInteractable(false);
  tap({100, 100});
  EXPECT_EQ(clicks, 1);
  // The button's own switch goes back on first, so the group added to its parent is the one thing
  // left that can stop the next tap.
  b->setInteractable(true);
  b->transform()->parent()->gameObject()->AddComponent<ui::CanvasGroup>()->setInteractable(false);
  tap({100, 100});
  EXPECT_EQ(clicks, 1) << "a canvas group above switches it off";
}

TEST_F(ControlTest, ColourTintFadesToEachStateColour) {
  auto* b = button("OK", {100, 100});
  ui::ColorBlock colors;
  colors.normalColor = {1, 1, 1, 1};
  colors.highlightedColor = {0.9f, 0.9f, 0.9f, 1};
  colors.pressedColor = {0.5f, 0.5f, 0.5f, 1};
  colors.disabledColor = {0.2f, 0.2f, 0.2f, 0.5f};
  colors.selectedColor = {0.8f, 0.8f, 1, 1};
  colors.fadeDuration = 0.1f;
  b->setColors(colors);
  auto* graphic = b->targetGraphic();
  ASSERT_NE(graphic, nullptr);
  engine::Input::injectMousePosition({100, 100, 0});
  world.step();
  EXPECT_EQ(b->currentSelectionState(), ui::Selectable::SelectionState::Highlighted);
  // At 60 frames a second the 0.1 s fade takes six frames, so ten steps are enough to finish it.
  world.step(10);
  expectColor(graphic->tint(), 0.9f, 0.9f, 0.9f, 1);

  engine::Input::injectMouseButtonDown(0);
  world.step(3);  // half-way through the fade (0.05 s of 0.1 s at 60 frames a second)
  EXPECT_EQ(b->currentSelectionState(), ui::Selectable::SelectionState::Pressed);
  // Half-way from 0.9 to 0.5 is about 0.7. Bounds are used instead of that value so the check does
  // not depend on the exact frame in which the fade begins.
  EXPECT_GT(graphic->tint().r, 0.5f);
  EXPECT_LT(graphic->tint().r, 0.9f);
  world.step(10);
  expectColor(graphic->tint(), 0.5f, 0.5f, 0.5f, 1);

  engine::Input::injectMouseButtonUp(0);
  world.step(10);
  // The pointer is still over the button after the release, yet Selected wins over Highlighted.
  EXPECT_EQ(b->currentSelectionState(), ui::Selectable::SelectionState::Selected);
  expectColor(graphic->tint(), 0.8f, 0.8f, 1, 1);

  b->setInteractable(false);
  world.step(10);
  expectColor(graphic->tint(), 0.2f, 0.2f, 0.2f, 0.5f);
  // The graphic's own colour multiplies with the tint.
  graphic->setColor({1, 0, 0, 1});
  // Channel by channel: 1 * 0.2 for red, 0 * 0.2 for green and blue, and 1 * 0.5 for alpha.
  expectColor(graphic->drawColor(), 0.2f, 0, 0, 0.5f);
}

TEST_F(ControlTest, TogglesFlipAndAGroupKeepsOneOn) {
  auto* groupObject = box("Group", {200, 150}, {400, 300});
  auto* group = groupObject->AddComponent<ui::ToggleGroup>();
  std::vector<ui::Toggle*> toggles;
  std::vector<std::string> changes;
  for (int i = 0; i < 3; ++i) {
    // Positions count from the middle of the group at (200, 150), so the toggles sit at x = 100,
    // 200 and 300 on the screen.
    auto* go = box("T" + std::to_string(i), {-100.0f + 100 * i, 0}, {80, 80}, groupObject);
    auto* check = box("Check", {0, 0}, {40, 40}, go);
    auto* t = go->AddComponent<ui::Toggle>();
    t->setGraphic(check->GetComponent<ui::Graphic>());
    // The starting state is set before the toggle joins the group and before it has a listener.
    // The group thus begins with T0 on, and the change list begins empty.
    t->SetIsOnWithoutNotify(i == 0);
    t->setGroup(group);
    // The index is copied, since the loop variable changes and ends before a listener runs; the
    // list is captured by reference and outlives the taps.
    t->onValueChanged().AddListener(
        [&changes, i](bool on) { changes.push_back("T" + std::to_string(i) + (on ? "+" : "-")); });
    toggles.push_back(t);
  }
  world.step();
  tap({200, 150});  // T1
  // The group switches the old toggle off before the new one reports that it is on.
  EXPECT_THAT(changes, ElementsAre("T0-", "T1+"));
  EXPECT_TRUE(toggles[1]->isOn());
  tap({200, 150});  // the last one on stays on
  EXPECT_TRUE(toggles[1]->isOn());
  // The check marks fade as well, so their alpha is read once the fade has ended.
  world.step(10);
  EXPECT_NEAR(toggles[0]->graphic()->tint().a, 0, 1e-3f);
  EXPECT_NEAR(toggles[1]->graphic()->tint().a, 1, 1e-3f);
  group->setAllowSwitchOff(true);
  tap({200, 150});
  EXPECT_FALSE(group->AnyTogglesOn());
  // The list gained just T1-, so the refused tap earlier raised no event either.
  EXPECT_THAT(changes, ElementsAre("T0-", "T1+", "T1-"));
}

// The canvas keeps a 750x1334 design: its rectangle and a child's screen placement at two screens.
TEST_F(UiTest, CanvasScalesADesignResolutionToTheScreen) {
  auto* scaler = canvasObject->AddComponent<ui::CanvasScaler>();
  scaler->setUiScaleMode(ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->setReferenceResolution({750, 1334});
  // 0 matches the width alone: 1080 / 750 = 1.44, and the height of the screen has no say.
  scaler->setMatchWidthOrHeight(0);
  auto* corner = box("Corner", {0, 0}, {100, 100});
  auto* rt = ui::RectTransform::of(corner);
  rt->setAnchorMin({1, 1});
  rt->setAnchorMax({1, 1});
  rt->setPivot({1, 1});
  // With anchors and pivot all at (1, 1), a zero position puts the box's upper-right corner on the
  // canvas's.
  rt->setAnchoredPosition({0, 0});

  struct Case {
    int width, height;
    float factor;
  };
  for (Case c : {Case{750, 1334, 1.0f}, Case{1080, 1920, 1.44f}}) {
    engine::Screen::setResolution(c.width, c.height);
    world.step();
    EXPECT_NEAR(canvas->scaleFactor(), c.factor, 1e-4f);
    ui::Rect r = ui::RectTransform::of(canvasObject)->rect();
    // Dividing by the factor gives the design width of 750 in both cases.
    EXPECT_NEAR(r.width, c.width / c.factor, 1e-2f);
    ui::Rect w = rt->worldRect();  // pinned to the upper-right corner, 100 design units wide
    EXPECT_NEAR(w.xMax(), c.width, 1e-2f);
    EXPECT_NEAR(w.yMax(), c.height, 1e-2f);
    EXPECT_NEAR(w.width, 100 * c.factor, 1e-2f);
  }
  // Matching the height gives 1334 / 1334 = 1, where the width would have given 2668 / 750, about
  // 3.56.
  scaler->setMatchWidthOrHeight(1);  // match the height on a wide screen
  engine::Screen::setResolution(2668, 1334);
  world.step();
  EXPECT_NEAR(canvas->scaleFactor(), 1.0f, 1e-4f);
}

}  // namespace
}  // namespace uitest
