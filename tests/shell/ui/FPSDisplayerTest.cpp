/*
 * Checks the frame-rate overlay by stepping a simulated world, reading the component's public
 * fields and, in the last test, the drawn pixels. Frames gather in `accum` and `frames` until an
 * evaluation turns them into the text `sFPS` and a tint, then the count starts again. The
 * evaluation is timed in game time, so the time scale decides when it comes, while paused frames
 * go on being counted.
 */
#include "shell/ui/FPSDisplayer.h"

#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/InputScript.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/engine/testing/World.h"
#include "platform/render/Renderer.h"
#include "platform/ui/GUI.h"

using shell::FPSDisplayer;

namespace {

class FPSDisplayerTest : public ::testing::Test {
 protected:
  FPSDisplayerTest() {
    engine::Screen::setResolution(400, 300);
    fps = engine::GameObject::Create("FPS")->AddComponent<FPSDisplayer>();
  }
  // Clears the static GUI and renderer state while the world still exists, since a destructor's
  // body runs before the members are destroyed.
  ~FPSDisplayerTest() override {
    ui::GUI::reset();
    render::Renderer::uninstall();
    render::Renderer::reset();
  }

  engine::testing::World world;  // 60 frames a second
  FPSDisplayer* fps = nullptr;
};

TEST_F(FPSDisplayerTest, ShowsNaNInRedAtStartThenTheMeasuredRate) {
  world.step();
  EXPECT_EQ(FPSDisplayer::Instance(), fps);
  EXPECT_EQ(fps->sFPS, "NaN");
  EXPECT_EQ(fps->color.r, 1.0f);
  EXPECT_EQ(fps->color.g, 0.0f);
  world.step(30);  // half a second of game time: the next evaluation
  EXPECT_EQ(fps->sFPS, "60");
  EXPECT_EQ(fps->color.g, 1.0f);
  EXPECT_FLOAT_EQ(fps->color.a, 0.6f);
  EXPECT_EQ(fps->frames, 0);

  fps->nbDecimal = 2;
  world.step(30);
  EXPECT_EQ(fps->sFPS, "60.00");
}

TEST_F(FPSDisplayerTest, APausedGameSamplesThirtyAndKeepsItsLastFigure) {
  world.step(31);
  ASSERT_EQ(fps->sFPS, "60");
  engine::Time::setTimeScale(0);
  // At time scale 0 each frame still counts as a sample of 30, so 100 frames bring `accum` to
  // 3000.
  world.step(100);
  EXPECT_EQ(fps->sFPS, "60");  // the evaluation waits in game time
  EXPECT_EQ(fps->frames, 100);
  EXPECT_FLOAT_EQ(fps->accum, 3000.0f);
  engine::Time::setTimeScale(1);
  // The paused samples stay in the sum: (100 x 30 + 30 x 60) / 130 = 36.9, which is shown as 37.
  world.step(30);
  EXPECT_EQ(fps->sFPS, "37");  // the mean of the 100 paused samples of 30 and 30 samples of 60
}

TEST_F(FPSDisplayerTest, DecimalsAreClampedAndTheTintHasStrictThresholds) {
  // 15 decimals are cut to 10 and -1 is raised to 0. Without decimals 12.5 prints as "12", because
  // an exact half goes to the even digit.
  EXPECT_EQ(FPSDisplayer::format(12.5f, 15), "12.5000000000");
  EXPECT_EQ(FPSDisplayer::format(12.5f, -1), "12");
  EXPECT_EQ(FPSDisplayer::format(59.96f, 1), "60.0");
  // A value equal to a threshold belongs to the lower band: 24 is still yellow and 24.01 green, 15
  // still red and 15.01 yellow.
  struct Case {
    float fps;
    engine::Color expected;
  } cases[] = {{24.0f, {1, 0.92157f, 0.01569f, 0.6f}}, {24.01f, {0, 1, 0, 0.6f}}, {15.0f, {1, 0, 0, 0.6f}},
               {15.01f, {1, 0.92157f, 0.01569f, 0.6f}}, {0.0f, {1, 0, 0, 0.6f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fps);
    engine::Color got = FPSDisplayer::colorFor(c.fps);
    EXPECT_EQ(got.r, c.expected.r);
    EXPECT_EQ(got.g, c.expected.g);
    EXPECT_EQ(got.b, c.expected.b);
    EXPECT_EQ(got.a, c.expected.a);
  }
}

TEST_F(FPSDisplayerTest, TheWindowIsDrawnTintedAndDraggedByAnyPoint) {
  render::Renderer::install();
  // The window starts at (200, 50) from the top left, 70x50: press inside it and drag 50 right, 40 down.
  std::string error;
  // The script counts y from the bottom: 240 on a screen 300 high is 60 from the top, inside the
  // window's 50 to 120. The drag ends at 200, which is 40 further down, so the window's y goes
  // from 50 to 90.
  auto script = engine::InputScript::Parse(R"([{"frame": 40, "drag": [[210, 240], [260, 200]], "frames": 2}])", error);
  ASSERT_TRUE(script) << error;
  engine::InputScriptPlayer player(std::move(*script));
  world.step(45);
  EXPECT_FLOAT_EQ(fps->startRect.x, 250.0f);
  EXPECT_FLOAT_EQ(fps->startRect.y, 90.0f);
  EXPECT_EQ(fps->startRect.width, 70.0f);
  ASSERT_TRUE(fps->style);
  EXPECT_EQ(fps->style->fontSize, 20);

  // Green at 60 frames a second: the window's grey background comes out green-tinted.
  const render::Framebuffer& screen = render::Renderer::screen();
  render::Pixel inside = screen.at(252, 92);
  EXPECT_GT(render::green(inside), render::red(inside));
  EXPECT_EQ(render::red(screen.at(20, 20)), 0u);

  fps->allowDrag = false;
  std::string again;
  // The press at (260, 200) lies inside the moved window, so only `allowDrag` can keep it in
  // place.
  auto second = engine::InputScript::Parse(R"([{"frame": 50, "drag": [[260, 200], [300, 150]], "frames": 2}])", again);
  engine::InputScriptPlayer player2(std::move(*second));
  world.step(10);
  EXPECT_FLOAT_EQ(fps->startRect.x, 250.0f);
}

}  // namespace
