/*
 * Binds Lua functions to scene objects and to delegates, raises events, and compares what Lua
 * recorded with the expected text. Lua code goes in through lua(), and object() makes each scene
 * object a Lua global under its own name. Events then come from stepping the world, from Player,
 * from ui::ExecuteEvents or from direct method calls on a bridge. calls() joins the recorded list
 * into one string, so a single comparison checks which events came, their order and their
 * arguments. Bind does not raise Start itself, so a test has to step the world before it expects a
 * start entry.
 */
#include <gtest/gtest.h>

#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Player.h"
#include "platform/engine/testing/World.h"
#include "platform/engine_lua/EngineClasses.h"
#include "platform/luavm/Env.h"
#include "platform/ui/EventData.h"
#include "platform/ui/ExecuteEvents.h"
#include "shell/lua/LuaBridgeDragable3D.h"
#include "shell/lua/LuaTableDelegate.h"
#include "shell/lua/lua_bridges.h"
#include "support/LogCapture.h"
#include "support/LuaChunk.h"

using shell::LuaTableDelegate;

namespace {

// Lua binds bridges to objects the test makes; `calls` (a Lua list) records every event as text.
class LuaBridgeTest : public ::testing::Test {
 protected:
  // record(name) builds a handler that writes the entity's name and up to two more arguments. It
  // leaves out an argument only when it is nil, so a false still shows, as in 'focus(app,false)'.
  LuaBridgeTest() {
    enginelua::describeEngineClasses();
    shell::registerLuaBridgeClasses();
    env = luavm::Env::create();
    lua(R"(
      calls = {}
      function record(name) return function(e, a, b)
        calls[#calls + 1] = name .. '(' .. e.name .. (a ~= nil and ',' .. tostring(a) or '') ..
                            (b ~= nil and ',' .. tostring(b) or '') .. ')'
      end end
      function seen() return table.concat(calls, ' ') end
    )");
  }

  // ASSERT_TRUE needs a function returning void, so it cannot stand in the constructor itself. It
  // leaves only this helper: after a failed chunk the test is marked failed but its body goes on.
  void lua(const std::string& code) { ASSERT_TRUE(testsupport::runsLua(*env, code)); }
  std::string luaError(const std::string& code) { return testsupport::luaErrorOf(*env, code); }
  std::string seen() { return env->getGlobal<std::string>("seenText").value_or(""); }
  // lua() returns nothing, so the joined text travels through the global seenText, which seen()
  // then reads.
  std::string calls() {
    lua("seenText = seen()");
    return seen();
  }
  // The name is also the Lua global, so it must be a valid Lua identifier for the chunks to use it
  // directly.
  engine::GameObject* object(const char* name) {
    auto* go = engine::GameObject::Create(name);
    env->setGlobal(name, go).orLog();
    return go;
  }

  // Members are destroyed in reverse order: the Lua environment goes first, while the world it
  // refers to still exists, and the log capture goes last.
  testsupport::LogCapture log;
  engine::testing::World world;
  std::unique_ptr<luavm::Env> env;
};

TEST_F(LuaBridgeTest, AnApplicationBridgeWithOnlyStartAndDestroyIsSilentInTheFrameTick) {
  object("hero");
  lua(R"(
    local entity = {name = 'hero'}
    bridge = CS.LuaBridgeBase.Bind(CS.LuaBridgeBase.LuaBridgeType.Application, hero, entity,
                                   {[0] = record('start'), [1] = record('destroy')})
    assert(bridge.gameObject == hero)
    assert(#calls == 0, 'Start comes after Bind returned')
  )");
  // Three steps give one start entry, and the frames in between leave no trace because the table
  // has no update function.
  world.step(3);
  EXPECT_EQ(calls(), "start(hero)");
  lua("CS.GameObject.Destroy(hero)");
  world.step();
  EXPECT_EQ(calls(), "start(hero) destroy(hero)");
}

// Keys that are not whole numbers ('name', 2.5) are passed over, unlike a whole number out of
// range, which is an error. The update entry shows the frame time of one default step, 1/60
// rounded to 0.0167, arriving as a Lua float.
TEST_F(LuaBridgeTest, ApplicationEventsReachLuaWithTheirArguments) {
  object("app");
  lua(R"(
    local F = CS.LuaBridgeBase.BehaviourFunc
    CS.LuaBridgeBase.Bind(1, app, {name = 'app'}, {
      [F.Update] = function(e, dt) calls[#calls + 1] = 'update ' .. math.type(dt) .. ' ' .. string.format('%.4f', dt) end,
      [F.OnApplicationFocus] = record('focus'), [F.OnApplicationPause] = record('pause'),
      [F.OnApplicationQuit] = record('quit'), name = 'not an event: skipped', [2.5] = 'skipped too'})
  )");
  world.step();
  engine::Player::sendApplicationFocus(false);
  engine::Player::sendApplicationPause(true);
  engine::Player::sendApplicationQuit();
  EXPECT_EQ(calls(), "update float 0.0167 focus(app,false) pause(app,true) quit(app)");
}

// Bind accepts the nil entity, but neither its functions nor the destruction reach Lua afterwards.
// The count of exactly one over four steps shows that the message is not repeated per frame or per
// event.
TEST_F(LuaBridgeTest, ABridgeWithoutAnEntityLogsOnceAndStaysSilent) {
  object("ghost");
  lua("bridge = CS.LuaBridgeBase.Bind(1, ghost, nil, {[0] = record('start'), [2] = record('update')})");
  world.step(3);
  lua("CS.GameObject.Destroy(ghost)");
  world.step();
  EXPECT_EQ(log.count("LuaComponent.Initilize: initilize with nil lua table"), 1u);
  EXPECT_EQ(calls(), "");
}

TEST_F(LuaBridgeTest, MisuseIsAnErrorOfTheLuaCaller) {
  auto* go = object("target");
  EXPECT_NE(luaError("CS.LuaBridgeBase.Bind(4, target, {name = 'x'}, {})").find("unknown bridge type 4"),
            std::string::npos);
  EXPECT_EQ(go->GetComponent<shell::LuaBridgeBase>(), nullptr);
  // The valid entry 0 does not save the table: one bad entry refuses the whole bind, so no
  // half-filled bridge is left on the object.
  EXPECT_NE(luaError("CS.LuaBridgeBase.Bind(0, target, {name = 'x'}, {[0] = record('start'), [11] = print})")
                .find("event number 11 is outside 0 to 10"),
            std::string::npos);
  EXPECT_NE(luaError("CS.LuaBridgeBase.Bind(0, target, {name = 'x'}, {[3] = 'text'})").find("not a function"),
            std::string::npos);
  EXPECT_EQ(go->GetComponent<shell::LuaBridgeBase>(), nullptr) << "a bad function table attaches nothing";
  EXPECT_NE(luaError("CS.LuaBridgeBase.Bind(0, nil, {name = 'x'}, {})").find("no scene object"), std::string::npos);
  // A bridge left behind by a refused bind would run its start function in this step, and the list
  // would no longer be empty.
  world.step();
  EXPECT_EQ(calls(), "");
  // The same object still takes a correct bind after the failures. The method runs function 9 at
  // once, without a step, and passes 7 on after the entity.
  lua("b = CS.LuaBridgeBase.Bind(0, target, {name = 'target'}, {[9] = record('enter')}) b:OnAnimatorStateEnter(7)");
  EXPECT_EQ(calls(), "enter(target,7)");
  EXPECT_NE(luaError("b:CallLuaBindFunc(12)").find("outside 0 to 10"), std::string::npos);
}

// The same kind of failure takes two routes. Start is raised by the engine, so its error ends in
// the log and step() returns normally; the exit event is raised from Lua, so its error comes back
// to that Lua caller.
TEST_F(LuaBridgeTest, AnErrorInABridgeFunctionReachesWhoRaisedTheEvent) {
  object("fragile");
  lua(R"(b = CS.LuaBridgeBase.Bind(0, fragile, {name = 'f'}, {[0] = function() error('start failed') end,
                                                            [10] = function() error('exit failed') end}))");
  world.step();
  EXPECT_TRUE(log.containsError("start failed"));  // the engine logs what its Start hook raised
  EXPECT_NE(luaError("b:OnAnimatorStateExit(nil)").find("exit failed"), std::string::npos);
}

// Vector parts reach Lua as floats and the pointer id as an integer, which is why the text reads
// 10.0 and 3.0 but 4. The drag handler also stores its event data in the global `kept`, to be
// examined after the C++ object has changed.
TEST_F(LuaBridgeTest, UiDragEventsPassThePointerEventData) {
  auto* go = object("card");
  lua(R"(CS.LuaBridgeBase.Bind(2, card, {name = 'card'}, {
    [6] = function(e, data) calls[#calls + 1] = 'begin ' .. data.position.x .. ',' .. data.position.y end,
    [7] = function(e, data) calls[#calls + 1] = 'drag ' .. data.delta.x; kept = data end,
    [8] = function(e, data) calls[#calls + 1] = 'end ' .. data.pointerId end}))");
  ui::PointerEventData data;
  data.position = {10, 20};
  data.delta = {3, 0};
  data.pointerId = 4;
  EXPECT_TRUE(ui::ExecuteEvents::Execute(go, data, ui::EventType::BeginDrag));
  EXPECT_TRUE(ui::ExecuteEvents::Execute(go, data, ui::EventType::Drag));
  data.delta = {99, 0};  // Lua keeps what it was given
  EXPECT_TRUE(ui::ExecuteEvents::Execute(go, data, ui::EventType::EndDrag));
  EXPECT_EQ(calls(), "begin 10.0,20.0 drag 3.0 end 4");
  // delta.x was 3 when the drag was raised and became 99 in C++ afterwards. Still reading 3 shows
  // that Lua does not share the caller's object.
  lua("assert(kept.delta.x == 3)");
}

// Function 7 gets a position here, while 6 and 8 get the pointer event data. Begin and end come
// from the pointer events; the drag entry comes from stepping the world while a touch is present.
TEST_F(LuaBridgeTest, A3dDragFollowsTheFirstTouchAndWithTheMouseOnlyBeginsAndEnds) {
  auto* go = object("crate");
  lua(R"(bridge = CS.LuaBridgeBase.Bind(3, crate, {name = 'crate'}, {
    [6] = function(e, data) calls[#calls + 1] = 'begin ' .. data.pointerId end,
    [7] = function(e, at) calls[#calls + 1] = 'drag ' .. at.x .. ',' .. at.y end,
    [8] = function(e, data) calls[#calls + 1] = 'end ' .. data.pointerId end}))");
  world.step();
  ui::PointerEventData mouse;
  ui::ExecuteEvents::Execute(go, mouse, ui::EventType::PointerDown);
  lua("assert(bridge.isDraging)");
  world.step(3);  // held with the mouse: no touches, no drag
  ui::ExecuteEvents::Execute(go, mouse, ui::EventType::PointerUp);
  lua("assert(not bridge.isDraging)");
  EXPECT_EQ(calls(), "begin -1 end -1");

  // The handlers look up the global `calls` each time they run, so a fresh table is enough to
  // start the second half without binding again.
  lua("calls = {}");
  ui::PointerEventData finger;
  finger.pointerId = 0;
  engine::Input::injectTouches({engine::Touch{0, {30, 40}, {}, engine::TouchPhase::Began, 1}});
  world.step();
  ui::ExecuteEvents::Execute(go, finger, ui::EventType::PointerDown);
  // The touch moves from (30, 40) to (35, 40) after the pointer went down, so the next step
  // reports the new position as 'drag 35.0,40.0'. The step after PointerUp must add nothing,
  // although the touch was never withdrawn.
  engine::Input::injectTouches({engine::Touch{0, {35, 40}, {}, engine::TouchPhase::Moved, 1}});
  world.step();
  ui::ExecuteEvents::Execute(go, finger, ui::EventType::PointerUp);
  world.step();
  EXPECT_EQ(calls(), "begin 0 drag 35.0,40.0 end 0");
}

TEST_F(LuaBridgeTest, ScreenPointToWorldPointUsesTheMainCameraAtTheDepthOfThePoint) {
  using shell::LuaBridgeDragable3D;
  // With no main camera there is nothing to convert with, so the given world point comes back
  // unchanged.
  EXPECT_EQ(LuaBridgeDragable3D::ScreenPointToWorldPoint({5, 5}, {1, 2, 3}), glm::vec3(1, 2, 3));  // no camera
  auto* cam = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
  cam->setMainCamera(true);
  cam->setOrthographicSize(5);
  cam->transform()->setPosition({10, 0, -10});
  world.step();
  // The screen is 1080x1920: its centre is under the camera, its top right corner 5 * 1080/1920 and 5 away.
  glm::vec3 centre = LuaBridgeDragable3D::ScreenPointToWorldPoint({540, 960}, {0, 0, 4});
  EXPECT_NEAR(glm::distance(centre, glm::vec3(10, 0, 4)), 0.0f, 1e-4);
  // The x offset is 5 * 1080 / 1920 = 2.8125, which gives (12.8125, 5, -2). The 7s of the
  // reference point do not appear in the result; it supplies only the depth.
  glm::vec3 corner = LuaBridgeDragable3D::ScreenPointToWorldPoint({1080, 1920}, {7, 7, -2});
  EXPECT_NEAR(glm::distance(corner, glm::vec3(10 + 5 * 1080.0f / 1920, 5, -2)), 0.0f, 1e-4);
}

TEST_F(LuaBridgeTest, HasFuncRemembersItsAnswerUntilTheNextBind) {
  LuaTableDelegate d;
  EXPECT_FALSE(d.HasFunc("OnShow"));  // nothing bound: not remembered
  lua("delegate = {OnHide = function() hidden = (hidden or 0) + 1 end, Width = function(i) return i * 2.5 end}");
  d.Bind(*env->getGlobal<luavm::Table>("delegate"));
  // This asks after a bind, so the answer 'no' is now remembered. Adding OnShow to the table below
  // does not change it, and Action then does nothing instead of calling the new function.
  EXPECT_FALSE(d.HasFunc("OnShow"));
  lua("delegate.OnShow = function(a, b, c) shown = a .. ':' .. (type(b) == 'number' and b or b.x + b.y) .. ':' .. c end");
  EXPECT_FALSE(d.HasFunc("OnShow"));
  d.Action("OnShow", 1, 2, 3);
  lua("assert(shown == nil)");
  EXPECT_TRUE(d.HasFunc("OnHide"));
  lua("delegate.OnHide = nil");
  EXPECT_TRUE(d.HasFunc("OnHide"));  // still reported, and calling it is an error of the caller
  EXPECT_THROW(d.Action("OnHide"), std::runtime_error);

  // Binding the same table again drops both remembered answers, the 'no' for OnShow and the 'yes'
  // for OnHide.
  d.Bind(*env->getGlobal<luavm::Table>("delegate"));
  EXPECT_TRUE(d.HasFunc("OnShow"));
  EXPECT_FALSE(d.HasFunc("OnHide"));
  // The vec2 arrives as something with x and y, so the function adds 2 + 3 and the text becomes
  // '1:5.0:x'.
  d.Action("OnShow", 1, glm::vec2(2, 3), std::string("x"));
  EXPECT_EQ(env->getGlobal<std::string>("shown"), "1:5.0:x");
}

// A missing function and one that returns nothing end the same way: the caller gets 0, an empty
// string or false, and no error.
TEST_F(LuaBridgeTest, CallLuaConvertsTheFirstResultOrGivesTheEmptyValue) {
  lua("t = {Width = function(i) return i * 2.5 end, Title = function() return 'T' end, Nothing = function() end}");
  LuaTableDelegate d;
  d.Bind(*env->getGlobal<luavm::Table>("t"));
  EXPECT_FLOAT_EQ(d.CallLua<float>("Width", 2), 5.0f);
  EXPECT_FLOAT_EQ(d.CallLua<float>("Missing", 2), 0.0f);
  EXPECT_EQ(d.CallLua<std::string>("Title"), "T");
  EXPECT_EQ(d.CallLua<std::string>("Missing"), "");
  EXPECT_FLOAT_EQ(d.CallLua<float>("Nothing"), 0.0f);
  EXPECT_FALSE(d.CallLua<bool>("Missing"));
}

// A delegate made in Lua follows the same rules as one made in C++: before Bind it has no
// functions, and an Action on an absent name passes silently.
TEST_F(LuaBridgeTest, LuaMakesDelegatesAndCallsThem) {
  lua(R"(
    local d = CS.LuaTableDelegate()
    assert(not d:HasFunc('Go'))
    local t = {Go = function(a, b) went = a + b end}
    d:Bind(t)
    assert(d:HasFunc('Go'))
    d:Action('Go', 2, 3)
    assert(went == 5)
    d:Action('Absent', 1)
  )");
}

}  // namespace
