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
  void lua(const std::string& code) {
    auto done = env_->doString(code, "test");
    ASSERT_TRUE(done) << done.error();
  }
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
  EXPECT_GT(mix_->peak(0, mix_->frames()), 0.45f) << "the click sounded";
}

TEST_F(LuaFxTest, AnEffectTheManagerDidNotMakeOnlyDeactivatesAndStillReports) {
  auto* object = engine::GameObject::Create("Placed");
  object->AddComponent<Effect>();
  env_->setGlobal("placed", object->GetComponent<Effect>());
  lua(R"(
    kinds = 0
    placed.eventCallBack = function(e, kind) kinds = kinds + 1 end
    placed:Destroy()
    assert(kinds == 1 and not placed.gameObject.activeSelf)
  )");
}

}  // namespace
}  // namespace shell
