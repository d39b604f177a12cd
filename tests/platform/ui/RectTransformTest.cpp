/*
 * Checks how anchors, pivot, size and offset combine into a world rectangle, and how that holds up
 * when the parent is resized, when other code moves the object and when it is cloned. The fixture
 * places a parent whose world rectangle runs from (100, 100) to (300, 200), so expected numbers
 * can be worked out from those corners. The child starts as a plain object and gets its rectangle
 * from ensure().
 */
#include <gmock/gmock.h>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiFixture.h"

namespace uitest {
namespace {

// Under a 200x100 parent centred on the screen (pivot in its middle, so its rect runs -100..100, -50..50).
class RectTransformTest : public UiTest {
 protected:
  void SetUp() override {
    // The base set-up goes first, because box() needs the canvas it prepares.
    UiTest::SetUp();
    parent = box("Parent", {200, 150}, {200, 100});
    child = engine::GameObject::Create("Child");
    child->transform()->SetParent(parent->transform(), false);
    rt = ui::RectTransform::ensure(child);
  }
  engine::GameObject* parent = nullptr;
  engine::GameObject* child = nullptr;
  ui::RectTransform* rt = nullptr;
};

TEST_F(RectTransformTest, AnchorsPivotAndOffsetsPlaceTheRectangle) {
  struct Case {
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    ui::Rect world;  // expected world rectangle
  } cases[] = {
      {"centred point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {20, 10}, {0, 0}, {190, 145, 20, 10}},
      {"lower-left corner", {0, 0}, {0, 0}, {0, 0}, {20, 10}, {5, 5}, {105, 105, 20, 10}},
      {"upper-right, pivot there", {1, 1}, {1, 1}, {1, 1}, {20, 10}, {0, 0}, {280, 190, 20, 10}},
      {"stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -10}, {0, 0}, {110, 105, 180, 90}},
      {"stretched across, fixed height", {0, 1}, {1, 1}, {0.5f, 1}, {0, 30}, {0, -5}, {100, 165, 200, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt->setAnchorMin(c.anchorMin);
    rt->setAnchorMax(c.anchorMax);
    rt->setPivot(c.pivot);
    rt->setSizeDelta(c.sizeDelta);
    rt->setAnchoredPosition(c.anchoredPosition);
    // The rectangle is read with no world step in between, so it has to follow the setters at
    // once.
    ui::Rect w = rt->worldRect();
    EXPECT_NEAR(w.x, c.world.x, 1e-3f);
    EXPECT_NEAR(w.y, c.world.y, 1e-3f);
    EXPECT_NEAR(w.width, c.world.width, 1e-3f);
    EXPECT_NEAR(w.height, c.world.height, 1e-3f);
  }
  // Offsets are the corners relative to the anchors' corners.
  rt->setAnchorMin({0, 0});
  rt->setAnchorMax({1, 1});
  rt->setOffsetMin({10, 10});
  // The upper offset is negative when it points inwards: the right edge is 300 - 30 = 270.
  rt->setOffsetMax({-30, -20});
  EXPECT_EQ(rt->offsetMin(), glm::vec2(10, 10));
  EXPECT_EQ(rt->offsetMax(), glm::vec2(-30, -20));
  EXPECT_NEAR(rt->worldRect().x, 110, 1e-3f);
  EXPECT_NEAR(rt->worldRect().xMax(), 270, 1e-3f);
}

TEST_F(RectTransformTest, StretchedChildrenFollowTheirParentAndOutsideWritesAreKept) {
  rt->setAnchorMin({0, 0});
  rt->setAnchorMax({1, 1});
  rt->setSizeDelta({0, 0});
  // The parent grows around its centre at x = 200, so it now runs from 50 to 350 and the stretched
  // child with it.
  ui::RectTransform::of(parent)->setSizeDelta({300, 100});
  world.step();
  EXPECT_NEAR(rt->worldRect().width, 300, 1e-3f);
  EXPECT_NEAR(rt->worldRect().x, 50, 1e-3f);

  // A world-position write (a Lua drag, a tween) moves the anchored position with it.
  child->transform()->setPosition({230, 160, 0});
  // The parent's centre is (200, 150), so the new position lies (30, 10) away from it.
  EXPECT_EQ(rt->anchoredPosition(), glm::vec2(30, 10));
  // The next layout pass must keep the written position instead of pulling the child back to its
  // old place.
  world.step();
  EXPECT_EQ(rt->anchoredPosition(), glm::vec2(30, 10));
  EXPECT_NEAR(child->transform()->position().x, 230, 1e-3f);
}

TEST_F(RectTransformTest, ClonedControlsPointIntoTheirCopy) {
  child->AddComponent<ui::Image>();
  auto* button = child->AddComponent<ui::Button>();
  world.step();
  // The link to the child's own image has to exist before cloning, or the check on the copy would
  // prove nothing.
  ASSERT_EQ(button->targetGraphic(), child->GetComponent<ui::Image>());
  auto* copy = engine::GameObject::Instantiate(*child, parent->transform());
  auto* copiedButton = copy->GetComponent<ui::Button>();
  // The reference is redirected to the image on the copy; a plain copy of the pointer would make
  // the clone tint the original.
  EXPECT_EQ(copiedButton->targetGraphic(), copy->GetComponent<ui::Image>());
  EXPECT_EQ(copiedButton->onClick().listenerCount(), 0u);
  EXPECT_EQ(ui::RectTransform::of(copy)->anchoredPosition(), rt->anchoredPosition());
}

}  // namespace
}  // namespace uitest
