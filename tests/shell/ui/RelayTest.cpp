/*
 * Tests the components that pass pointer, drag, trigger and animation events on to Lua tables or
 * to other objects. In RelayTest, `relay` builds a Lua table whose functions write their name,
 * position and extra argument into the global `calls`; a test attaches such a table, sends touches
 * and compares the joined record. GuideTest adds a full-screen overlay whose GuideHitzoneLayerCast
 * sends events to the Guide-layer objects under it, and reads what those objects received through
 * `take`. Reading either record empties it, so each check covers just the events since the last
 * one.
 */
#include <gtest/gtest.h>

#include "platform/assets/AssetBundle.h"
#include "platform/assets/AssetTestSupport.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Transform.h"
#include "platform/engine_lua/EngineClasses.h"
#include "platform/luavm/Env.h"
#include "platform/ui/UiFixture.h"
#include "shell/ui/AnimationsEvents.h"
#include "shell/ui/DragEventHander.h"
#include "shell/ui/EventTriggerHander.h"
#include "shell/ui/GuideHitzoneLayerCast.h"
#include "shell/ui/PointerEventHander.h"
#include "shell/ui/lua_ui.h"
#include "support/LogCapture.h"
#include "support/LuaChunk.h"

namespace {

// A 400x300 screen with an event system; Lua tables record what reaches them in `calls`.
class RelayTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    enginelua::describeEngineClasses();
    shell::registerUiClasses();
    env = luavm::Env::create();
    lua(R"(
      calls = {}
      function relay(...)
        local t = {}
        for _, name in ipairs({...}) do
          t[name] = function(data, extra)
            local text = name
            if data ~= nil then text = text .. '@' .. data.position.x .. ',' .. data.position.y end
            if extra ~= nil then text = text .. '#' .. extra end
            calls[#calls + 1] = text
          end
        end
        return t
      end
    )");
  }
  void lua(const std::string& code) { ASSERT_TRUE(testsupport::runsLua(*env, code)); }
  // `made` is overwritten by the next call; the returned handle, not the global, is what a test
  // attaches.
  luavm::Table table(const std::string& code) {
    lua("made = " + code);
    return *env->getGlobal<luavm::Table>("made");
  }
  std::string calls() {
    // The recorders look up the global `calls` each time they run, so replacing the table with a
    // new one does not cut them off.
    lua("joined = table.concat(calls, ' ') calls = {}");
    return env->getGlobal<std::string>("joined").value_or("?");
  }

  testsupport::LogCapture logLines;
  std::unique_ptr<luavm::Env> env;
};

TEST_F(RelayTest, APointerRelayWithoutATableOrWithoutOnUpdateIsQuietInTheFrameTick) {
  auto* bare = box("bare", {50, 50}, {40, 40})->AddComponent<shell::PointerEventHander>();
  auto* other = box("other", {150, 50}, {40, 40})->AddComponent<shell::PointerEventHander>();
  // This table has no OnUpdate, so the frame tick must find nothing to call and stay silent.
  other->SetCallBackHander(table("relay('OnPointerDown')"));
  world.step(3);
  EXPECT_EQ(calls(), "");
  (void)bare;

  // Attaching a table to an enabled component does not call OnEnable; that needs the switch off
  // and on below.
  other->SetCallBackHander(table("relay('OnUpdate', 'OnEnable')"));
  world.step(2);
  other->setEnabled(false);
  other->setEnabled(true);
  EXPECT_EQ(calls(), "OnUpdate OnUpdate OnEnable");  // a nil stands in for event data
  other->SetCallBackHander({});  // detached
  world.step();
  EXPECT_EQ(calls(), "");
  EXPECT_FALSE(logLines.containsError(""));
}

TEST_F(RelayTest, APointerRelayForwardsPressesAndSelectsItsObject) {
  auto* button = box("button", {100, 100}, {80, 40});
  button->AddComponent<shell::PointerEventHander>()->SetCallBackHander(
      table("relay('OnPointerDown', 'OnPointerUp', 'OnPointerClick', 'OnPointerExit', 'OnBeginDrag', 'OnDrag', 'OnEndDrag')"));
  // On a touch, the pointer leaves the object once the finger is up, so the exit comes last, after
  // the click.
  tap({100, 100});
  EXPECT_EQ(calls(), "OnPointerDown@100.0,100.0 OnPointerUp@100.0,100.0 OnPointerClick@100.0,100.0 OnPointerExit@100.0,100.0");
  EXPECT_EQ(ui::EventSystem::current()->currentSelectedGameObject(), button);

  touchDown({90, 100});
  // The first move of 20 both begins the drag and delivers a drag event at the same point.
  touchMove({110, 100});
  touchMove({130, 100});
  // The box spans x = 60 to 140, so the finger is still over it at 130, and the release counts as
  // a click even after a drag; the end of the drag follows the click.
  touchUp({130, 100});
  EXPECT_EQ(calls(),
            "OnPointerDown@90.0,100.0 OnBeginDrag@110.0,100.0 OnDrag@110.0,100.0 OnDrag@130.0,100.0 "
            "OnPointerUp@130.0,100.0 OnPointerClick@130.0,100.0 OnEndDrag@130.0,100.0 OnPointerExit@130.0,100.0");
}

TEST_F(RelayTest, ADragRelayOnlyBeginsWhileDraggableButAlwaysDragsAndEnds) {
  auto* handle = box("handle", {200, 150}, {100, 100})->AddComponent<shell::DragEventHander>();
  handle->SetCallBackHander(table("relay('OnBeginDrag', 'OnDrag', 'OnEndDrag')"));
  // The user data reaches Lua as the second argument of each call, hence the "#7".
  handle->SetUserData(7);
  auto drag = [&] {
    touchDown({200, 150});
    touchMove({230, 150});
    touchUp({230, 150});
  };
  // `draggable` is off by default, which holds back the begin call alone.
  drag();
  EXPECT_EQ(calls(), "OnDrag@230.0,150.0#7 OnEndDrag@230.0,150.0#7");
  env->setGlobal("h", handle).orLog();
  lua("h.draggable = true assert(h.draggable) h:SetUserData(9)");
  drag();
  EXPECT_EQ(calls(), "OnBeginDrag@230.0,150.0#9 OnDrag@230.0,150.0#9 OnEndDrag@230.0,150.0#9");
}

// A tutorial overlay over the whole screen, with objects beneath it.
class GuideTest : public RelayTest {
 protected:
  // Later boxes lie on top, so from the top down the order at the centre is overlay, plain, front,
  // back. `plain` covers the middle of the Guide objects to show that other layers are passed over
  // and do not block.
  void SetUp() override {
    RelayTest::SetUp();
    back = box("back", {200, 150}, {200, 200});
    front = box("front", {200, 150}, {100, 100});
    plain = box("plain", {200, 150}, {60, 60});  // not on the Guide layer
    overlay = box("overlay", {200, 150}, {400, 300});
    for (auto* go : {back, front, plain, overlay}) record(go);
    back->setLayer(engine::Layers::kGuide);
    front->setLayer(engine::Layers::kGuide);
    cast = overlay->AddComponent<shell::GuideHitzoneLayerCast>();
    // One step lets the new component start before any touch is sent.
    world.step();
  }
  engine::GameObject *back = nullptr, *front = nullptr, *plain = nullptr, *overlay = nullptr;
  shell::GuideHitzoneLayerCast* cast = nullptr;
};

TEST_F(GuideTest, AClickOnTheOverlayClicksEveryGuideObjectBeneath) {
  tap({200, 150});
  auto got = take();
  // `got` is captured by reference, so the same lambda counts the second tap after `got` is
  // reassigned.
  auto has = [&](const std::string& e) { return std::count(got.begin(), got.end(), e); };
  for (const char* e : {"front:Down", "back:Down", "front:Up", "back:Up", "front:Click", "back:Click"})
    EXPECT_EQ(has(e), 1) << e;
  EXPECT_EQ(has("plain:Down"), 0);
  EXPECT_EQ(has("overlay:Down"), 1);  // from the event system only
  // Front to back, as the raycast orders them.
  EXPECT_LT(std::find(got.begin(), got.end(), "front:Click"), std::find(got.begin(), got.end(), "back:Click"));

  // `back` covers x 100 to 300 and y 50 to 250, while `front` begins at (150, 100).
  tap({110, 60});  // only the back object lies under this point
  got = take();
  EXPECT_EQ(has("back:Click"), 1);
  EXPECT_EQ(has("front:Click"), 0);
}

TEST_F(GuideTest, ADragStartingOnTheOverlayDragsOnlyTheFrontmostGuideObject) {
  // Unlike a click, a drag has a single target, picked where it begins and kept until it ends;
  // `back` lies under the same point and must get nothing.
  touchDown({200, 150});
  touchMove({220, 150});
  touchMove({240, 150});
  touchUp({240, 150});
  auto got = take();
  auto has = [&](const std::string& e) { return std::count(got.begin(), got.end(), e); };
  EXPECT_EQ(has("front:BeginDrag"), 1);
  EXPECT_EQ(has("front:Drag"), 2);
  EXPECT_EQ(has("front:EndDrag"), 1);
  EXPECT_EQ(has("back:BeginDrag") + has("back:Drag") + has("back:EndDrag"), 0);
  // The target is given up at the end, which leaves the overlay free for the next drag.
  EXPECT_FALSE(cast->dragedObject);
}

TEST_F(GuideTest, ASecondBeginDragIsIgnoredUntilTheFirstEnds) {
  // Built by hand so that the handlers can be called in an order real touches would not give, with
  // the overlay set as the object under the pointer.
  ui::PointerEventData data(ui::EventSystem::current());
  data.position = {200, 150};
  data.pointerCurrentRaycast.gameObject = engine::refOf(overlay);
  cast->OnBeginDrag(data);
  EXPECT_EQ(cast->dragedObject.get(), front);
  // Taking `front` off the Guide layer does not end its drag. The second begin is ignored, and the
  // drag, drop and end still go to the stored object; the layer matters again at the next begin,
  // which finds `back`.
  front->setLayer(engine::Layers::kDefault);  // now back would be the first Guide object
  cast->OnBeginDrag(data);
  cast->OnDrag(data);
  cast->OnDrop(data);
  cast->OnEndDrag(data);
  EXPECT_EQ(take(), (std::vector<std::string>{"front:BeginDrag", "front:Drag", "front:Drop", "front:EndDrag"}));
  cast->OnBeginDrag(data);
  EXPECT_EQ(take(), std::vector<std::string>{"back:BeginDrag"});
}

TEST_F(GuideTest, ASecondFingersDragNeverReachesTheFirstFingersTarget) {
  // Each call describes all touches of one frame, so finger 0 has to be listed as stationary while
  // finger 1 moves.
  auto fingers = [&](std::vector<engine::Touch> touches) {
    engine::Input::injectTouches(std::move(touches));
    world.step();
  };
  using P = engine::TouchPhase;
  fingers({{0, {200, 150}, {0, 0}, P::Began, 1}});
  fingers({{0, {220, 150}, {0, 0}, P::Moved, 1}});  // finger 0 drags front
  ASSERT_EQ(cast->dragedObject.get(), front);
  // Both fingers' events arrive at the same overlay, so the relay has to tell them apart: finger
  // 1's whole drag, from its start to its release, must leave finger 0's target alone and must not
  // open one on `back`.
  fingers({{0, {220, 150}, {0, 0}, P::Stationary, 1}, {1, {150, 120}, {0, 0}, P::Began, 1}});
  for (float x : {170.0f, 190.0f, 210.0f}) fingers({{0, {220, 150}, {0, 0}, P::Stationary, 1}, {1, {x, 120}, {0, 0}, P::Moved, 1}});
  fingers({{0, {220, 150}, {0, 0}, P::Stationary, 1}, {1, {210, 120}, {0, 0}, P::Ended, 1}});
  auto got = take();
  auto has = [&](const std::vector<std::string>& in, const std::string& e) { return std::count(in.begin(), in.end(), e); };
  EXPECT_EQ(has(got, "front:Drag"), 1) << "only finger 0's own move";
  EXPECT_EQ(has(got, "front:EndDrag") + has(got, "front:Drop") + has(got, "back:BeginDrag"), 0);
  EXPECT_EQ(cast->dragedObject.get(), front) << "finger 0 still drags it";
  fingers({{0, {240, 150}, {0, 0}, P::Moved, 1}});
  // Finger 0's own release still ends the drag, so finger 1 did not use up the end event.
  fingers({{0, {240, 150}, {0, 0}, P::Ended, 1}});
  got = take();
  EXPECT_EQ(has(got, "front:Drag"), 1);
  EXPECT_EQ(has(got, "front:EndDrag"), 1);
  EXPECT_FALSE(cast->dragedObject);
}

TEST_F(GuideTest, TheOverlayNeverPassesAnEventToTheObjectThatReceivedIt) {
  // With the overlay on the Guide layer, its own raycast finds itself too. Passing the click on to
  // itself would count it twice, so exactly one shows that it leaves itself out and still reaches
  // `front`.
  overlay->setLayer(engine::Layers::kGuide);
  tap({200, 150});
  auto got = take();
  EXPECT_EQ(std::count(got.begin(), got.end(), "overlay:Click"), 1);
  EXPECT_EQ(std::count(got.begin(), got.end(), "front:Click"), 1);

  ui::PointerEventData nowhere(ui::EventSystem::current());
  nowhere.position = {-50, -50};  // no hits: nothing happens
  cast->OnPointerClick(nowhere);
  cast->OnBeginDrag(nowhere);
  EXPECT_TRUE(take().empty());
  EXPECT_FALSE(cast->dragedObject);
}

TEST_F(RelayTest, EventTriggerAndAnimationRelaysCallLua) {
  auto* go = engine::GameObject::Create("anim");
  auto* trigger = go->AddComponent<shell::EventTriggerHander>();
  trigger->OnPointerDown();  // no table yet: dropped
  // select('#', ...) counts nil arguments too, so "down0" proves that the call passes nothing at
  // all.
  trigger->SetCallBackHander(table("{OnPointerDown = function(...) calls[#calls + 1] = 'down' .. select('#', ...) end}"));
  trigger->OnPointerDown();
  trigger->OnPointerUp();  // absent: dropped
  EXPECT_EQ(calls(), "down0");

  auto* anim = go->AddComponent<shell::AnimationsEvents>();
  anim->startAniEvent(3);  // no callback yet
  env->setGlobal("anim", anim).orLog();
  // The second argument tells start from stop: startAniEvent(3) gives "3/1" and stopAniEvent(3)
  // gives "3/0".
  lua("anim.eventCallBack = function(type, state) calls[#calls + 1] = type .. '/' .. state end");
  anim->startAniEvent(3);
  anim->stopAniEvent(3);
  // Called from Lua, the method runs the same callback, giving "5/1".
  lua("anim:startAniEvent(5)");
  EXPECT_EQ(calls(), "3/1 3/0 5/1");
}

TEST_F(RelayTest, AnEventTriggerFromADocumentCallsTheHandersMethodsOfTheCopy) {
  testsupport::TempDir dir;
  // A call names its target by object name and its method as text. PointerUp has two calls, one of
  // them to a method that does not exist, to show that the good one still runs.
  auto file = assettest::writeBundle(dir, "relays", {{"assets/bundledres/ui/pad.prefab", R"(
    {"type": "GameObject", "name": "Pad",
     "components": [{"type": "RectTransform", "fields": {"sizeDelta": [80, 40]}}, {"type": "Image"},
       {"type": "EventTrigger", "fields": {"triggers": [
         {"eventID": "PointerDown", "calls": [{"target": "Relay", "method": "OnPointerDown"}]},
         {"eventID": "PointerUp", "calls": [{"target": "Relay", "method": "OnPointerUp"}, {"target": "Relay", "method": "Missing"}]}]}}],
     "children": [{"type": "GameObject", "name": "Relay", "components": [{"type": "EventTriggerHander"}]}]})"},
    {"assets/bundledres/ui/bad.prefab", R"({"type": "GameObject", "name": "Bad", "components": [
       {"type": "EventTrigger", "fields": {"triggers": [{"eventID": "Wiggle"}]}}]})"}});
  auto bundle = engine::AssetBundle::LoadFromFile(file.path, file.offset);
  ASSERT_TRUE(bundle);
  auto prefab = bundle->LoadAsset<engine::GameObject>("ui/pad.prefab");
  ASSERT_TRUE(prefab);
  auto* pad = engine::GameObject::Instantiate(*prefab, canvasObject->transform());
  auto* rt = ui::RectTransform::of(pad);
  // Both anchors in the same corner make sizeDelta the real size, 80 x 40, so the tap at (100,
  // 100) lands on the pad.
  rt->setAnchorMin({0, 0});
  rt->setAnchorMax({0, 0});
  rt->setAnchoredPosition({100, 100});
  // The table goes to the copy's Relay and not to the prefab's, so recorded calls prove that the
  // targets were carried over to the copy.
  pad->transform()->Find("Relay")->gameObject()->GetComponent<shell::EventTriggerHander>()->SetCallBackHander(
      table("relay('OnPointerDown', 'OnPointerUp')"));
  tap({100, 100});
  EXPECT_EQ(calls(), "OnPointerDown OnPointerUp");
  // An unknown method is reported when the event fires, not when the prefab loads; an unknown
  // event name, in the next prefab, is already reported at loading.
  EXPECT_TRUE(logLines.containsError("nothing on Relay takes \"Missing\""));

  bundle->LoadAsset<engine::GameObject>("ui/bad.prefab");
  EXPECT_TRUE(logLines.containsError("EventTrigger.triggers must be a list of"));
}

TEST_F(RelayTest, AnErrorInARelayFunctionIsLoggedByTheEventDispatch) {
  box("broken", {100, 100}, {80, 40})
      ->AddComponent<shell::PointerEventHander>()
      ->SetCallBackHander(table("{OnPointerClick = function() error('click handler broke') end}"));
  // The error must end up in the log and not escape as an exception, which would fail the test
  // right here.
  tap({100, 100});
  EXPECT_TRUE(logLines.containsError("click handler broke"));
}

}  // namespace
