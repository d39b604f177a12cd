/*
 * Runs Lua chunks against the effect and audio managers and checks the outcome both with Lua
 * asserts and on the recorded mix. Each test starts a request in one chunk, steps the world until
 * the callback has filled a Lua global, then inspects that global in a later chunk. This works
 * because the chunks of a test share one environment, which is created after the classes are
 * registered and dropped before the base fixture is torn down.
 */
#include <gtest/gtest.h>

#include "FxTestContent.h"
#include "platform/engine_lua/EngineClasses.h"
#include "platform/luavm/Env.h"
#include "shell/fx/Effect.h"
#include "shell/fx/lua_fx.h"
#include "support/LogCapture.h"

namespace shell {
namespace {

class LuaFxTest : public fxtest::FxTest {
 protected:
  void SetUp() override {
    FxTest::SetUp();
    enginelua::describeEngineClasses();
    registerFxClasses();
    env_ = luavm::Env::create();
  }
  void TearDown() override {
    env_->releaseCallbacks();
    env_.reset();
    FxTest::TearDown();
  }
  // The fatal assertion leaves only this helper, so a test goes on to its next line after a chunk
  // has failed.
  void lua(const std::string& code) {
    auto done = env_->doString(code, "test");
    ASSERT_TRUE(done) << done.error();
  }
  // The parentheses keep an operator inside the expression from binding to the added and/or, which
  // turns nil or any other value into a plain boolean.
  bool holds(const std::string& expression) {
    lua("held = (" + expression + ") and true or false");
    return env_->getGlobal<bool>("held").value_or(false);
  }
  std::unique_ptr<luavm::Env> env_;
};

TEST_F(LuaFxTest, LuaGeneratesAnEffectHearsItsEndAndPlaysSounds) {
  lua(R"(
    events = {}
    CS.EffectMgr.Generate(nil, CS.Vector3(1, 2, 0), CS.Vector3(0, 0, 90), "fx/loop.effect", -1, 0, function(effect)
      fx = effect
      effect.eventCallBack = function(e, kind) events[#events + 1] = kind end
      effect.debugid = 7
    end)
    CS.AudioMgr.RegisterConfig(5, "click", "fx/click.audio", false, false)
    CS.AudioMgr.Play("click")
    CS.AudioMgr.SetVolumeLevel(CS.AudioConfig.VolumeType.MINOR, 0.5)
  )");
  ASSERT_TRUE(world_.stepUntil([&] { return holds("fx ~= nil"); }));
  // The id is 1 because SetUp reset the manager, and it falls to 0 once the effect is destroyed.
  // Setting MINOR shows up at level 1 while level 3 keeps its 1. The two pcall checks cover a
  // negative level and an id that is already registered.
  lua(R"(
    assert(fx.gid == 1 and fx.keepLooping and fx.debugid == 7, "placed as a loop")
    assert(CS.EffectMgr.GetEffect(1) == fx)
    fx:SetSortOrder("Default", 3)
    fx:Destroy()
    assert(#events == 1 and events[1] == CS.Effect.EffectEventType.DESTROYED)
    assert(fx.gid == 0 and not fx.gameObject.activeSelf)
    assert(CS.AudioMgr.GetVolumeLevel(1) == 0.5 and CS.AudioMgr.GetVolumeLevel(3) == 1)
    local ok, err = pcall(CS.AudioMgr.GetVolumeLevel, -1)
    assert(not ok and tostring(err):find("negative"), tostring(err))
    ok, err = pcall(CS.AudioMgr.RegisterConfig, 5, "other", "fx/click.audio", false, false)
    assert(not ok and tostring(err):find("registered already"))
    CS.AudioMgr.Mute(true)
    assert(CS.GameSound.mute)
    CS.AudioMgr.Mute(false)
  )");
  world_.step(2);
  // The click is encoded at 0.5 and its config has volume 0, so halving level 1 must not touch it:
  // halved, the peak would be about 0.25.
  EXPECT_GT(mix_->peak(0, mix_->frames()), 0.45f) << "the click sounded";
}

TEST_F(LuaFxTest, AnEffectTheManagerDidNotMakeOnlyDeactivatesAndStillReports) {
  auto* object = engine::GameObject::Create("Placed");
  object->AddComponent<Effect>();
  env_->setGlobal("placed", object->GetComponent<Effect>());
  // The callback calls Destroy again from inside the first Destroy, yet it may be told only once.
  lua(R"(
    kinds = 0
    placed.eventCallBack = function(e, kind) kinds = kinds + 1; e:Destroy() end
    placed:Destroy()
    assert(kinds == 1 and not placed.gameObject.activeSelf)
  )");
}

// Content doing what it should not inside its own callbacks: recycling an effect again while it is told of
// its recycling, clearing the pools from there, ending effects from their own postUpdate.
TEST_F(LuaFxTest, EffectsSurviveBeingRecycledAndClearedInsideTheirOwnCallbacks) {
  lua(R"(
    made = {}
    for i = 1, 3 do
      CS.EffectMgr.Generate(nil, "fx/loop.effect", -1, 0, function(e) made[#made + 1] = e end)
    end
  )");
  ASSERT_TRUE(world_.stepUntil([&] { return holds("#made == 3"); }));
  lua(R"(
    told = 0
    made[1].eventCallBack = function(e) told = told + 1; e:Destroy(); CS.EffectMgr.Destroy(e.gid) end
    made[1]:Destroy()
    assert(told == 1, "told " .. told .. " times")
    made[2].eventCallBack = function(e) CS.EffectMgr.Instance:ClearAllEffect() end
    made[2]:Destroy()
    made[3].postUpdate = function() CS.EffectMgr.Destroy(made[3].gid); CS.EffectMgr.Instance:ClearCache() end
    again = {}
    CS.EffectMgr.Generate(nil, "fx/loop.effect", -1, 0, function(e) again[#again + 1] = e or false end)
    CS.EffectMgr.Generate(nil, "fx/loop.effect", -1, 0, function(e) again[#again + 1] = e or false end)
  )");
  world_.step(3);
  // The callbacks store false in place of nil, because a nil would not lengthen the table and the
  // count of two would fail. A missing effect is accepted here, the same effect twice is not.
  lua(R"(
    assert(#again == 2)
    assert(again[1] ~= again[2] or not again[1], "one pooled instance handed out twice")
  )");
}

}  // namespace
}  // namespace shell
