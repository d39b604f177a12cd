/*
 * Injects touches and mouse positions and checks which objects are hit, which handlers run and in
 * what order. Most tests lay out rectangles with the fixture's `box`, step the world, and then
 * either raycast through `hitNames` or send input. Objects passed to `record` write "Name:Event"
 * strings into one log, and `take` hands that log back and empties it, so each expectation covers
 * just what happened since the last one. The parameterized suite switches the event system off
 * from inside a handler and reads the same log for what came after. Layer names and masks are
 * checked at the end without that fixture.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "platform/engine/Layers.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/ExecuteEvents.h"
#include "platform/ui/RectMask2D.h"
#include "support/LogCapture.h"
#include "platform/ui/UiFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace uitest {
namespace {

// Raycasts at a screen point and keeps the names in the order RaycastAll filled them, so a test
// can compare depth order as plain strings. There must be a current event system, since it is used
// without a null check.
std::vector<std::string> hitNames(glm::vec2 at) {
  ui::PointerEventData data(ui::EventSystem::current());
  data.position = at;
  std::vector<ui::RaycastResult> hits;
  ui::EventSystem::current()->RaycastAll(data, hits);
  std::vector<std::string> names;
  for (auto& h : hits) names.push_back(h.gameObject->name());
  return names;
}

// Back covers 50-350 by 50-250 and Middle 150-250 by 100-200, so both contain (200, 150), as does
// Front, a child placed relative to Back's centre. Top and Off also cover that point but drop out,
// one because it is no raycast target and the other because it is inactive. (60, 60) is inside
// Back alone, and (5, 5) is outside everything active.
TEST_F(UiTest, RaycastListsEveryHitFrontToBack) {
  auto* back = box("Back", {200, 150}, {300, 200});
  box("Front", {0, 0}, {20, 20}, back);
  box("Middle", {200, 150}, {100, 100});
  box("Top", {220, 150}, {60, 60})->GetComponent<ui::Graphic>()->setRaycastTarget(false);
  box("Off", {200, 150}, {300, 300})->SetActive(false);
  world.step();
  EXPECT_THAT(hitNames({200, 150}), ElementsAre("Middle", "Front", "Back"));
  EXPECT_THAT(hitNames({60, 60}), ElementsAre("Back"));
  EXPECT_THAT(hitNames({5, 5}), IsEmpty());

  back->transform()->SetAsLastSibling();  // drawn last, so in front
  world.step();
  // The child moves with its parent: Front passes Middle although its own place under Back did not
  // change.
  EXPECT_THAT(hitNames({200, 150}), ElementsAre("Front", "Back", "Middle"));
}

// Three things change the plain hierarchy order: a mask cuts hits off at its edge, a group can let
// them through, and a canvas with its own sorting order can jump ahead of later siblings.
TEST_F(UiTest, MasksGroupsAndOverridingCanvasesShapeTheHits) {
  auto* panel = box("Panel", {100, 100}, {100, 100});
  panel->AddComponent<ui::RectMask2D>();
  // Wide reaches from x = -50 to 250 while the panel ends at 50 and 150, so a point at x = 20 is
  // inside Wide but outside the mask.
  box("Wide", {0, 0}, {300, 20}, panel);  // sticks out of the panel on both sides
  auto* glass = box("Glass", {300, 100}, {80, 80});
  glass->AddComponent<ui::CanvasGroup>()->setBlocksRaycasts(false);
  auto* popup = box("Popup", {300, 100}, {40, 40});
  auto* popupCanvas = popup->AddComponent<ui::Canvas>();
  popupCanvas->setOverrideSorting(true);
  popupCanvas->setSortingOrder(5);
  popup->AddComponent<ui::GraphicRaycaster>();
  popup->transform()->SetAsFirstSibling();  // first in the hierarchy, yet in front by its order
  // Under comes later in the hierarchy and covers the same point, so without the sorting order it
  // would be listed before Popup. Glass covers the point too and must be absent from the result.
  auto* under = box("Under", {300, 100}, {100, 100});
  (void)under;
  world.step();

  EXPECT_THAT(hitNames({100, 100}), ElementsAre("Wide", "Panel"));
  EXPECT_THAT(hitNames({20, 100}), IsEmpty()) << "clipped away outside the mask";
  EXPECT_THAT(hitNames({300, 100}), ElementsAre("Popup", "Under"));
}

// The label lies over the button and takes the hit, but it has no handlers, so the whole sequence
// is delivered to its parent. The closing Exit comes because a lifted finger is over nothing any
// more.
TEST_F(UiTest, ATapDownUpAndClickGoToTheNearestHandlerAbove) {
  auto* button = box("Button", {100, 100}, {100, 60});
  auto* label = box("Label", {0, 0}, {80, 40}, button);
  record(button);
  tap({100, 100});
  EXPECT_THAT(take(), ElementsAre("Button:Enter", "Button:Down", "Button:Up", "Button:Click", "Button:Exit"));

  // Executing on the label alone reaches nobody; the hierarchy variant bubbles up to the button.
  ui::PointerEventData data(ui::EventSystem::current());
  EXPECT_FALSE(ui::ExecuteEvents::Execute(label, data, ui::EventType::PointerClick));
  EXPECT_THAT(take(), IsEmpty());
  // Execute answers whether the given object handled the event; ExecuteHierarchy returns the
  // object that did, here the parent.
  EXPECT_EQ(ui::ExecuteEvents::ExecuteHierarchy(label, data, ui::EventType::PointerClick), button);
  EXPECT_THAT(take(), ElementsAre("Button:Click"));
}

// A press stays with the object it began on: A still gets Up after the finger has left it, but no
// Click because the release is over B. Exit precedes Up since the move is handled in an earlier
// step than the release. B is not recorded, so its own events do not show.
TEST_F(UiTest, ReleasingElsewhereIsNoClick) {
  auto* a = box("A", {100, 100}, {100, 100});
  box("B", {300, 100}, {100, 100});
  record(a);
  ui::EventSystem::current()->setPixelDragThreshold(1000);  // the move below is no drag
  touchDown({100, 100});
  touchMove({300, 100});
  touchUp({300, 100});
  EXPECT_THAT(take(), ElementsAre("A:Enter", "A:Down", "A:Exit", "A:Up"));
}

// Outer spans 100-300 by 50-250 and Inner 175-225 by 125-175 inside it; Other spans 30-70 on both
// axes, and (390, 290) is over none of them. Entering a child leaves the parent entered, so going
// in and out of Inner produces no events for Outer.
TEST_F(UiTest, EnterAndExitFollowTheMouseThroughTheHierarchy) {
  auto* outer = box("Outer", {200, 150}, {200, 200});
  auto* inner = box("Inner", {0, 0}, {50, 50}, outer);
  auto* other = box("Other", {50, 50}, {40, 40});
  record(outer);
  record(inner);
  record(other);
  auto moveTo = [&](glm::vec2 p) {
    engine::Input::injectMousePosition({p, 0});
    world.step();
  };
  moveTo({120, 150});
  EXPECT_THAT(take(), ElementsAre("Outer:Enter"));
  moveTo({200, 150});  // into the child: the parent is still entered
  EXPECT_THAT(take(), ElementsAre("Inner:Enter"));
  moveTo({120, 150});
  EXPECT_THAT(take(), ElementsAre("Inner:Exit"));
  moveTo({50, 50});
  // The old object is left before the new one is entered.
  EXPECT_THAT(take(), ElementsAre("Outer:Exit", "Other:Enter"));
  moveTo({390, 290});
  EXPECT_THAT(take(), ElementsAre("Other:Exit"));
}

TEST_F(UiTest, ADragStartsPastTheThresholdAndEndsWithADrop) {
  auto* source = box("Source", {100, 150}, {100, 100});
  auto* target = box("Target", {300, 150}, {100, 100});
  record(source);
  record(target);
  ui::EventSystem::current()->setPixelDragThreshold(10);
  touchDown({100, 150});
  touchMove({107, 150});  // 7 px: below the threshold
  EXPECT_THAT(take(), ElementsAre("Source:Enter", "Source:Down"));
  // The distance is measured from the press at x = 100, not from the previous move, which was only
  // 3 px away. The threshold itself counts as a drag.
  touchMove({110, 150});  // exactly 10 px: a drag
  EXPECT_THAT(take(), ElementsAre("Source:BeginDrag", "Source:Drag"));
  touchMove({300, 150});
  touchUp({300, 150});
  auto events = take();
  // Drag, Up and EndDrag stay with the object that was pressed, while Enter, Exit and Drop go to
  // whatever is under the finger. Within one move the hover events come before Drag, and on
  // release Drop falls between Up and EndDrag. Source gets no Click, as the finger is over Target
  // by then.
  EXPECT_THAT(events, ElementsAre("Source:Exit", "Target:Enter", "Source:Drag", "Source:Up", "Target:Drop",
                                  "Source:EndDrag", "Target:Exit"));
}

TEST_F(UiTest, EventTriggerRunsItsEntriesAndSelectionMoves) {
  auto* go = box("Trigger", {100, 100}, {50, 50});
  auto* trigger = go->AddComponent<ui::EventTrigger>();
  std::vector<std::string> seen;
  trigger->entry(ui::EventType::PointerDown).AddListener([&](ui::BaseEventData&) { seen.push_back("down"); });
  trigger->entry(ui::EventType::PointerUp).AddListener([&](ui::BaseEventData&) { seen.push_back("up"); });
  trigger->entry(ui::EventType::Select).AddListener([&](ui::BaseEventData&) { seen.push_back("select"); });
  trigger->entry(ui::EventType::Deselect).AddListener([&](ui::BaseEventData&) { seen.push_back("deselect"); });
  tap({100, 100});
  EXPECT_THAT(seen, ElementsAre("down", "up"));
  // The tap above did not select the object, as the listeners saw just "down" and "up", so the
  // selection is made by hand before testing how it is lost.
  ui::EventSystem::current()->SetSelectedGameObject(go);
  tap({300, 250});  // a press on nothing drops the selection
  EXPECT_THAT(seen, ElementsAre("down", "up", "select", "deselect"));
  EXPECT_EQ(ui::EventSystem::current()->currentSelectedGameObject(), nullptr);
}

// Non-finite values are refused with an error and the old value stays, whereas a negative size is
// accepted with a message and then hit as empty.
TEST_F(UiTest, BadPointsAndRectanglesAreRefusedOrMissed) {
  testsupport::LogCapture log;
  auto* go = box("Box", {100, 100}, {50, 50});
  auto* rt = ui::RectTransform::of(go);
  rt->setAnchoredPosition({NAN, 3});
  rt->setSizeDelta({INFINITY, 1});
  EXPECT_TRUE(log.containsError("[RectTransform.anchoredPosition] (nan, 3) is not a finite value"));
  EXPECT_TRUE(log.containsError("[RectTransform.sizeDelta]"));
  EXPECT_EQ(rt->anchoredPosition(), glm::vec2(100, 100));
  go->transform()->setLocalScale({0, 0, 0});  // a collapsed rectangle hits nothing
  world.step();
  EXPECT_THAT(hitNames({100, 100}), IsEmpty());
  // The scale is restored first, so that the next miss can come from the negative width alone.
  go->transform()->setLocalScale({1, 1, 1});
  rt->setSizeDelta({-10, 50});
  EXPECT_TRUE(log.contains("a negative size is drawn and hit as empty"));
  world.step();
  EXPECT_THAT(hitNames({100, 100}), IsEmpty());
  EXPECT_THAT(hitNames({NAN, 100}), IsEmpty());
  // Nothing is expected of this touch except that two frames get through a position that is not a
  // number.
  engine::Input::injectTouches({{0, {NAN, INFINITY}, {0, 0}, engine::TouchPhase::Began, 1}});
  world.step(2);
  go->GetComponent<ui::Graphic>()->setColor({NAN, 0, 0, 1});
  EXPECT_TRUE(log.containsError("[Graphic.color]"));
}

// "Input off during a transition", from inside the handler of a pointer event: the event system stops at
// once and sends nothing more for that press, however it was turned off.
enum class Off { Disabled, Deactivated, DestroyedAtOnce, SceneLoaded };
// Each case pairs the event whose handler switches input off with the way it does so.
class InputOffTest : public UiTest, public ::testing::WithParamInterface<std::tuple<ui::EventType, Off>> {};

TEST_P(InputOffTest, InsideAPointerHandlerStopsTheEventSystemCleanly) {
  auto [when, how] = GetParam();
  // LoadScene needs a registered scene to go to; this one is empty.
  engine::SceneManager::registerBuiltInScene("Next", [](engine::Scene&) {});
  auto* go = box("Button", {100, 100}, {80, 80});
  record(go);
  auto* trigger = go->AddComponent<ui::EventTrigger>();
  ui::EventSystem* system = ui::EventSystem::current();
  bool fired = false;
  // `how = how` copies the structured binding, which a lambda cannot capture directly before
  // C++20. The rest is captured by reference.
  trigger->entry(when).AddListener([&, how = how](ui::BaseEventData&) {
    // The chosen event can come again, from the second finger or from a later drag step. By then
    // `system` may point to a destroyed component, so the switch must run once.
    if (fired) return;
    fired = true;
    // The mark goes into the same log as the recorded events, which is what splits them into
    // before and after.
    log.push_back("off");
    switch (how) {
      case Off::Disabled: system->setEnabled(false); break;
      case Off::Deactivated: system->gameObject()->SetActive(false); break;
      case Off::DestroyedAtOnce: engine::Object::DestroyImmediate(system->gameObject()); break;
      case Off::SceneLoaded: engine::SceneManager::LoadScene("Next"); break;
    }
  });
  // Two fingers: the second is processed after the first one's handler turned input off.
  engine::Input::injectTouches({{0, {100, 100}, {0, 0}, engine::TouchPhase::Began, 1},
                                {1, {110, 100}, {0, 0}, engine::TouchPhase::Began, 1}});
  world.step();
  for (float x : {115.0f, 130.0f, 140.0f}) {
    engine::Input::injectTouches({{0, {x, 100}, {0, 0}, engine::TouchPhase::Moved, 1},
                                  {1, {x + 10, 100}, {0, 0}, engine::TouchPhase::Moved, 1}});
    world.step();
  }
  // Both fingers return to where they went down, over the button, so a click can still follow a
  // drag and the PointerClick cases get to fire.
  engine::Input::injectTouches({{0, {100, 100}, {0, 0}, engine::TouchPhase::Ended, 1},
                                {1, {110, 100}, {0, 0}, engine::TouchPhase::Ended, 1}});
  world.step(2);
  ASSERT_TRUE(fired);
  auto events = take();
  // The mark is known to be there because `fired` was asserted; otherwise `off + 1` would step
  // past the end.
  auto off = std::find(events.begin(), events.end(), "off");
  std::vector<std::string> after(off + 1, events.end());
  // What the cancel itself ends (up, end drag, exit) is all that follows.
  for (const auto& e : after)
    EXPECT_THAT(e, ::testing::AnyOf("Button:Up", "Button:EndDrag", "Button:Exit")) << "after turning off";
  // Every press and drag that began is ended, while the button is there to hear it.
  if (how != Off::SceneLoaded) {
    // The counts span the whole log, so a Down from before the mark may be paired with an Up sent
    // by the cancel after it.
    auto count = [&](const char* e) { return std::count(events.begin(), events.end(), e); };
    EXPECT_EQ(count("Button:Down"), count("Button:Up"));
    EXPECT_EQ(count("Button:BeginDrag"), count("Button:EndDrag"));
  }
}

// Builds a readable case name such as "Drag_SceneLoaded". The array follows the order of `Off`,
// and the last branch calls every event not listed "Drag", so a new event needs its own branch to
// keep the names unique.
std::string offName(const ::testing::TestParamInfo<InputOffTest::ParamType>& info) {
  const char* how[] = {"Disabled", "Deactivated", "DestroyedAtOnce", "SceneLoaded"};
  ui::EventType when = std::get<0>(info.param);
  std::string name = when == ui::EventType::PointerDown    ? "Down"
                     : when == ui::EventType::PointerUp    ? "Up"
                     : when == ui::EventType::PointerClick ? "Click"
                     : when == ui::EventType::BeginDrag    ? "BeginDrag"
                                                           : "Drag";
  return name + "_" + how[static_cast<int>(std::get<1>(info.param))];
}

// Five events times four ways give 20 cases.
INSTANTIATE_TEST_SUITE_P(Cases, InputOffTest,
                         ::testing::Combine(::testing::Values(ui::EventType::PointerDown, ui::EventType::PointerUp,
                                                              ui::EventType::PointerClick, ui::EventType::BeginDrag,
                                                              ui::EventType::Drag),
                                            ::testing::Values(Off::Disabled, Off::Deactivated, Off::DestroyedAtOnce,
                                                              Off::SceneLoaded)),
                         offName);

// Unknown names give -1 from a lookup and add no bit to a mask, so the three names here make 1 +
// 32 = 33. Layer 3 cannot be defined, nor can a name already used by layer 9 be given to layer 10.
// A layer out of range is logged and the object keeps layer 0.
TEST(Layers, NamesMasksAndUserLayers) {
  engine::testing::World world;
  EXPECT_EQ(engine::Layers::NameToLayer("UI"), 5);
  EXPECT_EQ(engine::Layers::NameToLayer("Guide"), engine::Layers::kGuide);
  EXPECT_EQ(engine::Layers::NameToLayer("Nope"), -1);
  EXPECT_EQ(engine::Layers::GetMask({"Default", "UI", "Nope"}), (1u << 0) | (1u << 5));
  EXPECT_TRUE(engine::Layers::define(9, "Fx"));
  EXPECT_EQ(engine::Layers::LayerToName(9), "Fx");
  testsupport::LogCapture log;
  EXPECT_FALSE(engine::Layers::define(3, "Mine"));
  EXPECT_FALSE(engine::Layers::define(10, "Fx"));
  auto* go = engine::GameObject::Create("x");
  go->setLayer(40);
  EXPECT_TRUE(log.containsError("[GameObject.layer] 40 is not a layer"));
  EXPECT_EQ(go->layer(), 0);
}

}  // namespace
}  // namespace uitest
