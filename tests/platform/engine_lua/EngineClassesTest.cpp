/*
 * Runs Lua code against the engine classes bound under CS, with a live test world behind them. The
 * fixture describes the classes, creates a Lua environment and hands chunks to it, so a failed Lua
 * assert surfaces as a test failure with its message. The checks cover copying object trees, the
 * screen, and component classes added by a test itself.
 */
#include "platform/engine_lua/EngineClasses.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/testing/World.h"
#include "platform/engine_lua/ComponentClass.h"
#include "platform/luavm/Env.h"
#include "support/LogCapture.h"

namespace {

class EngineClassesTest : public ::testing::Test {
 protected:
  EngineClassesTest() {
    enginelua::describeEngineClasses();
    env = luavm::Env::create();
  }
  // ASSERT_TRUE leaves just this helper when a chunk fails; the calling test goes on to its next
  // line.
  void run(const std::string& code) {
    luavm::Result<> result = env->doString(code, "test");
    ASSERT_TRUE(result.ok()) << result.error();
  }

  // Members are destroyed in reverse order, so the Lua environment goes before the world whose
  // objects it refers to.
  testsupport::LogCapture log;
  engine::testing::World world;
  std::unique_ptr<luavm::Env> env;
};

TEST_F(EngineClassesTest, LuaCopiesObjectsWithTheirChildrenUnderAParentOrAtTheRoot) {
  // With the holder at x = 10 and the original at x = 1, the default copy keeps local x 1, which
  // puts it at world x 11. Passing true keeps world x 1 instead.
  run(R"lua(
    original = CS.GameObject("Hero")
    CS.GameObject("Sword").transform:SetParent(original.transform, false)
    original.transform.localPosition = CS.Vector3(1, 2, 3)
    holder = CS.GameObject("Holder")
    holder.transform.localPosition = CS.Vector3(10, 0, 0)

    local copy = CS.Object.Instantiate(original)
    assert(copy.name == "Hero(Clone)" and copy ~= original, copy.name)
    assert(copy.transform.childCount == 1 and copy.transform:GetChild(0).gameObject.name == "Sword")
    assert(copy.transform.parent == nil)

    local child = CS.GameObject.Instantiate(original, holder.transform)
    assert(child.transform.parent == holder.transform)
    assert(child.transform.localPosition.x == 1, "the local placement is kept by default")

    local kept = CS.GameObject.Instantiate(original, holder.transform, true)
    assert(kept.transform.position.x == 1, "the world placement is kept on request")
  )lua");
  luavm::Result<> misuse = env->doString("CS.Object.Instantiate(nil)", "test");
  ASSERT_FALSE(misuse.ok());
  EXPECT_NE(misuse.error().find("Instantiate"), std::string::npos) << misuse.error();
}

TEST_F(EngineClassesTest, LuaReadsTheScreen) {
  engine::Screen::setResolution(540, 960);
  run("assert(CS.Screen.width == 540 and CS.Screen.height == 960)");
  run("CS.Screen.sleepTimeout = -1 assert(CS.Screen.sleepTimeout == -1)");
}

struct Probe : engine::Component {
  int hits = 0;
};
// Never given to registerType, so asking for its Lua class throws.
struct Unlisted : engine::Component {};

TEST_F(EngineClassesTest, AComponentClassIsNamedAsItsTypeIsRegistered) {
  engine::ComponentRegistry::registerType<Probe>("NamedProbe");
  enginelua::component<Probe>().property<&Probe::hits>("hits");
  EXPECT_THROW(enginelua::component<Unlisted>(), std::logic_error);

  // A new environment replaces the fixture's after the class has been added, and the global is set
  // in the new one.
  env = luavm::Env::create();
  engine::GameObject* holder = engine::GameObject::Create("Holder");
  ASSERT_TRUE(env->setGlobal("holder", holder).ok());
  run(R"lua(
    assert(CS.NamedProbe ~= nil and CS.Probe == nil)
    local probe = holder:GetComponent("NamedProbe")
    assert(probe == nil)
  )lua");
  holder->AddComponent<Probe>()->hits = 3;
  run(R"lua(
    local probe = holder:GetComponent("NamedProbe")
    assert(probe.hits == 3 and probe.gameObject == holder, "a Component and its own members")
  )lua");
}

}  // namespace
