/*
 * Drives small UI components through a simulated world and checks what a player would see: scale,
 * colour, text, rotation and shader globals. A test builds objects with box(), adds the component,
 * advances frames with world.step() or sends touches, then reads the state back. Tweens, the time
 * scale and the Lua formatter are process-wide, so the fixture resets them after each of its
 * tests. The expected numbers rest on the frame length, which is 1/60 s in the fixture's world and
 * 1 ms in the last test's own world.
 */
#include <gtest/gtest.h>

#include "platform/assets/Font.h"
#include "platform/assets/Material.h"
#include "platform/assets/Sprite.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine_lua/EngineClasses.h"
#include "platform/luavm/Env.h"
#include "platform/render/Shader.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFixture.h"
#include "shell/ui/AnimButton.h"
#include "shell/ui/BGBestfit.h"
#include "shell/ui/ButtonBatchColor.h"
#include "shell/ui/DoRotate.h"
#include "shell/ui/NumberGradualUpdate.h"
#include "shell/ui/PanelLoadingTip.h"
#include "shell/ui/TestFontAsset.h"
#include "shell/ui/UIClipMask.h"
#include "shell/ui/lua_ui.h"
#include "support/LogCapture.h"

using namespace shell;

namespace {

// Positions given to box() are centres: a 100 x 60 box at (200, 150) covers x 150 to 250 and y 120
// to 180, which decides where a touch hits or misses.
class WidgetTest : public uitest::UiTest {
 protected:
  // These three are static state. A leftover tween would change activeCount(), a time scale of 0
  // would freeze scaled time, and a leftover commaFunc would format the numbers of later tests.
  void TearDown() override {
    tween::Tweens::Reset();
    engine::Time::setTimeScale(1);
    NumberGradualUpdate::commaFunc = {};
  }
  // A number label whose pop object is its own rectangle.
  NumberGradualUpdate* numberLabel() {
    auto* go = box("Number", {200, 150}, {100, 40});
    go->AddComponent<ui::Text>();
    auto* n = go->AddComponent<NumberGradualUpdate>();
    n->popResponeTranform = engine::refOf(ui::RectTransform::of(go));
    // The label gets one frame before a test uses it, so start-up work is done before the first
    // UpdateNumTo.
    world.step();
    return n;
  }
  std::string shown(NumberGradualUpdate* n) { return n->gameObject()->GetComponent<ui::Text>()->text(); }
  float scaleOf(engine::GameObject* go) { return go->transform()->localScale().x; }

  testsupport::LogCapture log;
};

TEST_F(WidgetTest, ARisingNumberPopsAndAJumpResetsThePop) {
  auto* n = numberLabel();
  auto* go = n->gameObject();
  n->UpdateNumTo(10, 0, true);
  world.step(4);  // 2 per second, up to 1.1
  EXPECT_NEAR(scaleOf(go), 1.1f, 1e-5);
  world.step(10);  // 0.27 s left: still at 1.1
  EXPECT_NEAR(scaleOf(go), 1.1f, 1e-5);
  world.step(5);  // below 0.2 s left: shrinking
  EXPECT_LT(scaleOf(go), 1.1f);
  world.step(20);
  EXPECT_FLOAT_EQ(scaleOf(go), 1.0f);

  n->UpdateNumTo(20, 0, true);
  // Two frames give about 1.07, so the jump below interrupts a pop that is still growing.
  world.step(2);
  ASSERT_GT(scaleOf(go), 1.0f);
  // With the last argument false the number does not roll: the text changes within the call and
  // the scale returns to 1 without a frame passing.
  n->UpdateNumTo(30, 0, false);
  EXPECT_EQ(shown(n), "30");
  EXPECT_FLOAT_EQ(scaleOf(go), 1.0f);
  n->UpdateNumTo(5, 0, true);  // falling: no pop
  world.step();
  EXPECT_FLOAT_EQ(scaleOf(go), 1.0f);
}

TEST_F(WidgetTest, FormattersComeFromLuaAndPlainDecimalStandsInWithoutThem) {
  auto* n = numberLabel();
  n->format = NumberGradualUpdate::Format::Comma;
  n->UpdateNumTo(12345, 0, false);
  EXPECT_EQ(shown(n), "12345");
  // The classes must be described before the Env runs the chunk, which reaches the component
  // through the CS table.
  enginelua::describeEngineClasses();
  registerUiClasses();
  auto env = luavm::Env::create();
  ASSERT_TRUE(env->doString("CS.NumberGradualUpdate.commaFunc = function(v) return 'c' .. v end", "t").ok());
  n->showCapacity = true;
  // Changing the capacity alone redraws the whole label, so the number set earlier now passes
  // through the Lua formatter. The capacity stays plain: "c12345/7", not "c12345/c7".
  n->UpdateCapacityOnly(7);
  EXPECT_EQ(shown(n), "c12345/7");
}

// The press tint subtracts and does not multiply. A pressed colour of 0.8 takes 0.2 off each
// channel, so green goes from 0.5 to 0.3 (multiplying would give 0.4) and blue from 0.25 to 0.05.
// Pressed alpha is 1, so the icon's alpha stays 0.5.
TEST_F(WidgetTest, ABatchButtonTintsItsGraphicsOnPressAndGreysThemWhenDisabled) {
  auto* go = box("Batch", {200, 150}, {100, 60});
  auto* button = go->AddComponent<ui::Button>();
  ui::ColorBlock block = button->colors();
  block.pressedColor = {0.8f, 0.8f, 0.8f, 1};
  button->setColors(block);
  auto* icon = box("Icon", {0, 0}, {20, 20}, go)->GetComponent<ui::Graphic>();
  icon->setColor({1, 0.5f, 0.25f, 0.5f});
  // The object is inactive while the component is added, so its list and material are filled in
  // before it wakes. The null entry in the list must be tolerated.
  go->SetActive(false);
  auto* batch = go->AddComponent<ButtonBatchColor>();
  batch->BatchColors = {engine::refOf(icon), nullptr};
  batch->gray_material = std::make_shared<engine::Material>("UI_Gray", "UI/Gray");
  go->SetActive(true);
  EXPECT_EQ(button->colors().disabledColor, engine::Color::white());

  touchDown({200, 150});
  EXPECT_NEAR(icon->color().r, 0.8f, 1e-5);
  EXPECT_NEAR(icon->color().g, 0.3f, 1e-5);
  EXPECT_NEAR(icon->color().b, 0.05f, 1e-5);
  EXPECT_FLOAT_EQ(icon->color().a, 0.5f);
  touchUp({200, 150});
  EXPECT_EQ(icon->color(), (engine::Color{1, 0.5f, 0.25f, 0.5f}));

  button->setTransition(ui::Selectable::Transition::None);  // no tint on press, still restored
  // The release writes back the colour remembered from before this line, not the one found at the
  // press, so the black set here is replaced.
  icon->setColor({0, 0, 0, 1});
  touchDown({200, 150});
  EXPECT_EQ(icon->color(), (engine::Color{0, 0, 0, 1}));
  touchUp({200, 150});
  EXPECT_EQ(icon->color(), (engine::Color{1, 0.5f, 0.25f, 0.5f}));

  button->setInteractable(false);
  // The grey material follows the interactable flag on the next frame, not inside setInteractable.
  world.step();
  EXPECT_EQ(icon->material(), batch->gray_material);
  button->setInteractable(true);
  world.step();
  EXPECT_EQ(icon->material(), nullptr);
}

TEST_F(WidgetTest, AnAnimButtonShrinksWhilePressedOnUnscaledTimeAndSpringsBackOnce) {
  auto* go = box("Anim", {200, 150}, {100, 60});
  auto* button = go->AddComponent<AnimButton>();
  int clicks = 0;
  button->onClick().AddListener([&] { ++clicks; });
  engine::Time::setTimeScale(0);  // the tweens run on unscaled time
  touchDown({200, 150});
  EXPECT_TRUE(button->isDown);
  world.step(10);
  EXPECT_FLOAT_EQ(scaleOf(go), 0.95f);
  touchUp({200, 150});
  EXPECT_EQ(clicks, 1);
  world.step(20);
  EXPECT_FLOAT_EQ(scaleOf(go), 1.0f);

  touchDown({200, 150});
  // (390, 290) lies outside the button, so the exit acts as the release while the finger is still
  // down.
  touchMove({390, 290});  // the pointer leaves: the exit releases
  EXPECT_FALSE(button->isDown);
  // Three frames leave the spring back under way, so a tween started again by the later touchUp
  // would show in the count.
  world.step(3);
  const size_t tweens = tween::Tweens::TweensOf(go->transform()).size();
  touchUp({390, 290});  // a second release is ignored
  EXPECT_EQ(tween::Tweens::TweensOf(go->transform()).size(), tweens);
  world.step(30);
  EXPECT_FLOAT_EQ(scaleOf(go), 1.0f);

  button->setInteractable(false);
  touchDown({200, 150});
  EXPECT_FALSE(button->isDown);
}

// speed is the number of seconds for half a turn. At 0.5 a whole turn takes 1 s, so 15 frames
// (0.25 s) give 90 degrees and 120 more frames (2 s) come back to the same angle. A time scale of
// 0 shows that the spinner runs on unscaled time.
TEST_F(WidgetTest, ASpinnerTurnsHalfAWayEverySpeedSecondsForever) {
  auto* go = box("Spinner", {200, 150}, {40, 40});
  auto* spin = go->AddComponent<DoRotate>();
  spin->speed = 0.5f;
  engine::Time::setTimeScale(0);
  world.step(15);  // a quarter turn
  EXPECT_NEAR(go->transform()->localEulerAngles().z, 90, 0.5);
  world.step(120);  // two whole turns later, still turning
  EXPECT_NEAR(go->transform()->localEulerAngles().z, 90, 0.5);
  // One tween loops; a new one for each turn would raise this count.
  EXPECT_EQ(tween::Tweens::activeCount(), 1);
}

// Begin calls are not counted: after two of them a single End hides the tip and brings the content
// back. The tip object is kept, inactive, after End.
TEST_F(WidgetTest, ALoadingTipShowsOnceForNestedBeginsAndHidesWhatItCovers) {
  auto* tipTemplate = box("TipTemplate", {0, 0}, {50, 20});
  auto* text = engine::GameObject::Create("Text");
  text->transform()->SetParent(tipTemplate->transform(), false);
  auto* label = text->AddComponent<ui::Text>();
  tipTemplate->SetActive(false);
  auto* panel = box("Panel", {200, 150}, {200, 200});
  auto* content = box("Content", {0, 0}, {10, 10}, panel);
  auto* tip = panel->AddComponent<PanelLoadingTip>();
  tip->tipPrefeb = engine::refOf(tipTemplate);
  tip->hideWhenLoading = {engine::refOf(content)};
  tip->Begin();
  tip->Begin();
  ASSERT_TRUE(tip->_loadingObj);
  // The template is inactive, so the copy has to be switched on explicitly to be seen.
  EXPECT_TRUE(tip->_loadingObj->activeSelf());
  EXPECT_FALSE(content->activeSelf());
  EXPECT_EQ(tip->_loadingObj->transform()->Find("Text")->gameObject()->GetComponent<ui::Text>()->text(), "Loading ...");
  EXPECT_EQ(label->text(), "");  // the template is left alone
  tip->End();
  EXPECT_FALSE(tip->_isLoading);
  EXPECT_FALSE(tip->_loadingObj->activeSelf());
  EXPECT_TRUE(content->activeSelf());
  tip->End();  // not loading: nothing
  EXPECT_TRUE(content->activeSelf());
}

TEST_F(WidgetTest, ClipMaskBackgroundAndFontDiagnosticReadTheirRectangles) {
  auto* clip = box("Clip", {200, 150}, {100, 50});
  clip->AddComponent<UIClipMask>();
  world.step();
  // The corners are the centre plus or minus half the size: 200 - 50 = 150 and 150 - 25 = 125, up
  // to 250 and 175.
  EXPECT_FLOAT_EQ(render::Shader::GetGlobalFloat("_CornerMinX"), 150);
  EXPECT_FLOAT_EQ(render::Shader::GetGlobalFloat("_CornerMinY"), 125);
  EXPECT_FLOAT_EQ(render::Shader::GetGlobalFloat("_CornerMaxX"), 250);
  EXPECT_FLOAT_EQ(render::Shader::GetGlobalFloat("_CornerMaxY"), 175);
  EXPECT_FLOAT_EQ(render::Shader::GetGlobalFloat("_UnscaleTime"), static_cast<float>(engine::Time::unscaledTime()));

  engine::Screen::setResolution(1500, 1334);  // twice the design width: k = 2 / 1
  auto* bg = box("Background", {0, 0}, {10, 10});
  // Kept inactive so that the sprite is already set when BGBestfit wakes.
  bg->SetActive(false);
  bg->AddComponent<ui::Image>()->setSprite(
      std::make_shared<engine::Sprite>("bg", nullptr, engine::Sprite::Rect{0, 0, 750, 1334}, glm::vec2(0.5f)));
  bg->AddComponent<BGBestfit>();
  bg->SetActive(true);
  world.step();
  // Both sides are scaled by the same k = 2, so 750 x 1334 becomes 1500 x 2668. The picture keeps
  // its proportions and runs past the 1334 high screen.
  EXPECT_EQ(ui::RectTransform::of(bg)->sizeDelta(), glm::vec2(1500, 2668));

  auto* labels = box("Labels", {0, 0}, {10, 10});
  auto* rich = box("Rich", {0, 0}, {10, 10}, labels)->AddComponent<ui::Text>();
  rich->setSupportRichText(true);
  box("Plain", {0, 0}, {10, 10}, labels)->AddComponent<ui::Text>()->setSupportRichText(false);
  labels->AddComponent<TestFontAsset>();
  log.clear();
  world.step();
  EXPECT_EQ(log.count("0 0"), 1u);  // one rich label, with no font asset of its own
}

// Rolling takes 1 s whatever the distance. At 1 ms a frame, 100 moves by 0.1 in the first frame,
// which is raised to a whole 1; after 500 frames it shows 50. The same minimum applies on the way
// down, from 100 to 99.
TEST(NumberRollTest, ANumberRollsAtLeastOneStepAtOnceAndLandsExactlyOnItsTarget) {
  engine::testing::World fine(0.001);  // a millisecond a frame: the first step is a fraction of one
  auto* go = engine::GameObject::Create("Number");
  auto* label = go->AddComponent<ui::Text>();
  auto* n = go->AddComponent<NumberGradualUpdate>();
  fine.step();
  auto shown = [label](NumberGradualUpdate*) { return label->text(); };
  n->UpdateNumTo(100, 0, true);
  fine.step();
  EXPECT_EQ(shown(n), "1");
  fine.step(499);
  EXPECT_EQ(shown(n), "50");
  fine.step(500);
  EXPECT_EQ(shown(n), "100");
  n->UpdateNumTo(0, 0, true);
  fine.step();
  EXPECT_EQ(shown(n), "99");
  fine.step(1000);
  EXPECT_EQ(shown(n), "0");

  n->showCapacity = true;
  n->UpdateNumTo(2147483647, 9, true);  // a roll across the whole range does not overflow
  fine.step(200);
  // An int that wrapped round during the roll would be negative here.
  EXPECT_GT(n->_currentNum, 0);
  // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
  // would not give an int value.
  n->UpdateNumTo(-2147483647 - 1, 9, false);
  EXPECT_EQ(shown(n), "-2147483648/9");
}

}  // namespace
