/*
 * Drags a scroll view with simulated touches and checks how its content follows, glides, springs
 * back and stops. The fixture puts tall content in a smaller masked viewport, and the tests read
 * the content's anchored position along with the view's velocity and normalized position. Later
 * tests destroy, unset or replace the content or the viewport while the finger is still down, then
 * go on moving it.
 */
#include <gmock/gmock.h>

#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UiFixture.h"

namespace uitest {
namespace {

// A 200x200 viewport at the screen's centre scrolling a 200x1000 column, top-aligned.
class ScrollRectTest : public UiTest {
 protected:
  // The base SetUp runs first because `box` relies on what it prepares. `box` centres the content
  // in the view, so anchors and pivot are moved to the top edge before the position is zeroed;
  // both ends then meet at the top and the scroll offset starts at 0.
  void SetUp() override {
    UiTest::SetUp();
    auto* view = box("View", {200, 150}, {200, 200});
    view->AddComponent<ui::RectMask2D>();
    auto* contentObject = box("Content", {0, 0}, {200, 1000}, view);
    content = ui::RectTransform::of(contentObject);
    content->setAnchorMin({0.5f, 1});
    content->setAnchorMax({0.5f, 1});
    content->setPivot({0.5f, 1});
    content->setAnchoredPosition({0, 0});
    scroll = view->AddComponent<ui::ScrollRect>();
    scroll->setContent(content);
    scroll->setHorizontal(false);
    scroll->onValueChanged().AddListener([this](glm::vec2 p) { reported.push_back(p); });
    world.step();
  }
  // Pixels the content has moved up: 0 at the top, 1000 - 200 = 800 at the bottom, negative when
  // pulled down past the top.
  float y() const { return content->anchoredPosition().y; }
  // A finger drag by `dy` pixels in `frames` steps.
  void drag(float dy, int frames, bool lift = true) {
    glm::vec2 at{200, 150};
    touchDown(at);
    // Counting from 1 makes the last move land on the full distance: 300 px in 10 frames goes 30,
    // 60, up to 300. With `lift` false the finger stays down and the caller must release it.
    for (int i = 1; i <= frames; ++i) touchMove(at + glm::vec2(0, dy * i / frames));
    if (lift) touchUp(at + glm::vec2(0, dy));
  }

  ui::RectTransform* content = nullptr;
  ui::ScrollRect* scroll = nullptr;
  std::vector<glm::vec2> reported;
};

// The normalized position runs the other way from the offset: 1 is the top, and it falls as the
// content moves up.
TEST_F(ScrollRectTest, ReleasedContentGlidesOnAndSlowsDown) {
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4f);
  drag(300, 10);
  float released = y();
  EXPECT_GT(released, 250) << "the content follows the finger past the drag threshold";
  EXPECT_GT(scroll->velocity().y, 0);
  world.step(5);
  float later = y();
  EXPECT_GT(later, released) << "inertia carries it on";
  float speed = scroll->velocity().y;
  world.step(5);
  EXPECT_LT(scroll->velocity().y, speed) << "and decelerates";
  EXPECT_FALSE(reported.empty());
  EXPECT_LT(reported.back().y, 1.0f);

  // Taken while the content is still gliding, so an unchanged offset five frames later shows that
  // the inertia is gone.
  scroll->StopMovement();
  float stopped = y();
  world.step(5);
  EXPECT_FLOAT_EQ(y(), stopped);
}

TEST_F(ScrollRectTest, DraggedPastItsEndItStretchesAndSpringsBack) {
  drag(-200, 10, false);  // pull the top of the content down into the view
  float stretched = y();
  EXPECT_LT(stretched, 0);
  EXPECT_GT(stretched, -200 + 10) << "rubber band: it lags behind the finger";
  // This is where the drag left the finger, 150 - 200 = -50. Being below the screen does not keep
  // the release from ending the drag.
  touchUp({200, -50});
  world.runUntil([&] { return y() > -0.5f; }, 120);
  EXPECT_NEAR(y(), 0, 0.5f);
  world.step(30);
  EXPECT_NEAR(y(), 0, 0.05f) << "and settles there";
}

// Clamped content does not stretch, so the same pull as in the elastic test leaves it at 0. The
// offset is (1 - position) * 800: position 0 gives 800 and 0.5 gives 400.
TEST_F(ScrollRectTest, ClampedStopsAtTheEndsAndNormalizedPositionMovesIt) {
  scroll->setMovementType(ui::ScrollRect::MovementType::Clamped);
  drag(-200, 10);
  EXPECT_NEAR(y(), 0, 1e-3f);
  scroll->setVerticalNormalizedPosition(0);  // the bottom end: 1000 - 200 hidden
  EXPECT_NEAR(y(), 800, 1e-2f);
  scroll->setNormalizedPosition({0, 0.5f});
  EXPECT_NEAR(y(), 400, 1e-2f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-4f);
}


// A list rebuilt under the finger: what the drag moves goes away mid-drag, and the finger keeps moving.
enum class Gone { ContentDestroyed, ContentDestroyedAtOnce, ContentUnset, ViewportDestroyedAtOnce };
// Runs the fixture once for each way of losing what the drag works on.
class ScrollRectGoneTest : public ScrollRectTest, public ::testing::WithParamInterface<Gone> {};

TEST_P(ScrollRectGoneTest, MidDragTheDragGoesOnHarmlessly) {
  engine::GameObject* port = nullptr;
  // This case needs a viewport of its own, since in the others it is the scroll view's own object,
  // and destroying that would take the ScrollRect along.
  if (GetParam() == Gone::ViewportDestroyedAtOnce) {
    port = box("Port", {0, 0}, {200, 200}, scroll->gameObject());
    scroll->setViewport(ui::RectTransform::of(port));
    world.step();
  }
  glm::vec2 at{200, 150};
  touchDown(at);
  // Four moves of 20 px bring the finger to 80 px, enough for a drag, as the assertion after the
  // loop confirms before anything is removed.
  for (int i = 1; i <= 4; ++i) touchMove(at + glm::vec2(0, 20.0f * i));
  ASSERT_TRUE(scroll->isDragging());
  switch (GetParam()) {
    case Gone::ContentDestroyed: engine::Object::Destroy(content->gameObject()); break;
    case Gone::ContentDestroyedAtOnce: engine::Object::DestroyImmediate(content->gameObject()); break;
    case Gone::ContentUnset: scroll->setContent(nullptr); break;
    case Gone::ViewportDestroyedAtOnce: engine::Object::DestroyImmediate(port); break;
  }
  for (int i = 5; i <= 10; ++i) touchMove(at + glm::vec2(0, 20.0f * i));
  touchUp(at + glm::vec2(0, 200));
  world.step(5);
  // The release must end the drag even when there is nothing left to move.
  EXPECT_FALSE(scroll->isDragging());
}

// The array is indexed by the enum value, so it has to keep the order of `Gone`.
std::string goneName(const ::testing::TestParamInfo<Gone>& info) {
  const char* names[] = {"ContentDestroyed", "ContentDestroyedAtOnce", "ContentUnset", "ViewportDestroyedAtOnce"};
  return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollRectGoneTest,
                         ::testing::Values(Gone::ContentDestroyed, Gone::ContentDestroyedAtOnce, Gone::ContentUnset,
                                           Gone::ViewportDestroyedAtOnce),
                         goneName);

TEST_F(ScrollRectTest, ContentReplacedMidDragFollowsTheFingerFromWhereItIs) {
  glm::vec2 at{200, 150};
  touchDown(at);
  // The finger is 80 px from the press when the content is swapped, and the new content starts at
  // offset 0. The next move, to 100 px, may therefore shift it by 20 px; measuring from the
  // original press would give 100.
  for (int i = 1; i <= 4; ++i) touchMove(at + glm::vec2(0, 20.0f * i));
  auto* fresh = ui::RectTransform::of(box("Fresh", {0, 0}, {200, 1000}, scroll->gameObject()));
  fresh->setAnchorMin({0.5f, 1});
  fresh->setAnchorMax({0.5f, 1});
  fresh->setPivot({0.5f, 1});
  fresh->setAnchoredPosition({0, 0});
  engine::Object::DestroyImmediate(content->gameObject());
  scroll->setContent(fresh);
  touchMove(at + glm::vec2(0, 100));
  EXPECT_NEAR(fresh->anchoredPosition().y, 20, 1e-3f) << "it moves by the finger's travel since the swap";
  touchUp(at + glm::vec2(0, 100));
}

}  // namespace
}  // namespace uitest
