#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/testing/World.h"
#include "platform/engine_lua/EngineClasses.h"
#include "platform/luavm/Env.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/lua_tween.h"
#include "support/LogCapture.h"
#include "support/LuaChunk.h"

namespace {

class LuaTweenTest : public ::testing::Test {
 protected:
  LuaTweenTest() {
    enginelua::describeEngineClasses();
    tween::registerTweenClasses();
    env = luavm::Env::create();
    target = engine::GameObject::Create("target");
    env->setGlobal("go", target).orLog();
  }
  ~LuaTweenTest() override { tween::Tweens::Reset(); }
  void lua(const std::string& code) { ASSERT_TRUE(testsupport::runsLua(*env, code)); }

  testsupport::LogCapture log;
  engine::testing::World world{0.1};
  std::unique_ptr<luavm::Env> env;
  engine::GameObject* target = nullptr;
};

TEST_F(LuaTweenTest, LuaChainsSettingsAndHearsTheEnd) {
  lua(R"(
    local T = CS.Tweens
    done = 0
    tw = T.Scale(go.transform, 2, 1):SetEase(T.Ease.OutCubic):SetLoops(2, T.LoopType.Yoyo)
           :SetDelay(0.5):OnComplete(function() done = done + 1 end)
    assert(tw.active and tw.duration == 1)
  )");
  // Ten steps are 1 s: 0.5 s of delay and 0.5 s of a 1 s tween. OutCubic gives 0.875 there, so the
  // scale is 1.875.
  world.step(10);  // the delay, then half of the way out
  EXPECT_NEAR(target->transform()->localScale().x, 1 + tween::evaluate(tween::Ease::OutCubic, 0.5f), 1e-4);
  // Two more seconds cover the remaining half of the way out and the way back.
  world.step(20);
  EXPECT_FLOAT_EQ(target->transform()->localScale().x, 1.0f);  // back again
  lua("assert(done == 1 and not tw.active)");
}

TEST_F(LuaTweenTest, SequencesNamedEasesAndKillsFromLua) {
  lua(R"(
    local T = CS.Tweens
    spin = T.NewSequence():Append(T.LocalRotate(go.transform, CS.Vector3(0, 0, 180), 1):SetEase('linear'))
                          :Append(T.LocalRotate(go.transform, CS.Vector3(0, 0, 360), 1))
    spin:SetLoops(-1)
    T.Scale(go.transform, CS.Vector3(2, 3, 1), 1)
  )");
  world.step(5);
  // Half of the first, linear turn to 180 degrees.
  EXPECT_NEAR(target->transform()->localEulerAngles().z, 90.0f, 1e-2);
  // Counts the endless sequence and the scale tween. Passing true finishes them, so the scale
  // jumps to its target after only half a second.
  lua("assert(CS.Tweens.Kill(go, true) == 2)");
  EXPECT_EQ(target->transform()->localScale(), glm::vec3(2, 3, 1));
  // A bad ease is logged and the chain goes on, leaving one live tween for KillAll to count.
  lua("CS.Tweens.Scale(go.transform, 1, 1):SetEase('Wobbly'):SetEase(99) assert(CS.Tweens.KillAll() == 1)");
  EXPECT_TRUE(log.containsError("\"Wobbly\" is not an easing curve"));
  EXPECT_TRUE(log.containsError("99 is not an easing curve"));
}

}  // namespace
