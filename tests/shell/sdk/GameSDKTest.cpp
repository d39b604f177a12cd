/*
 * Checks the static GameSDK facade from C++ and from Lua: what Init creates and lists, which
 * wrappers are made on demand, and what the calls answer before Init or after a cleanup. Init
 * finds or creates scene objects by name and enters their components in the lists that the other
 * calls read. Those objects are kept across scene loads, so an Init after Game::Cleanup picks up
 * the same components again.
 */
#include "shell/sdk/GameSDK.h"

#include <gtest/gtest.h>

#include "SdkTest.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/sdks/CrashReporter.h"
#include "shell/boot/Game.h"
#include "shell/sdk/AdsTradplus.h"
#include "shell/sdk/BytedanceAppLogSDK.h"
#include "shell/sdk/IAPXsolla.h"
#include "shell/sdk/QuickSDKAPI.h"
#include "shell/sdk/TencentGDTSDK.h"

namespace {

using shell::GameSDK;

class GameSDKTest : public sdktest::SdkTest {
 protected:
  // Called by the tests themselves and not from SetUp, because some of them check the facade
  // before Init, with a refused Init, or with objects put in place beforehand.
  void init() { run("CS.GameSDK.Init(CS.GameObject('Game'))"); }
};

TEST_F(GameSDKTest, InitMakesTheChannelAndAdWrappersTheChannelFirst) {
  init();

  auto* quick = GameSDK::GetQuickSDK();
  ASSERT_NE(quick, nullptr);
  // Comparing with a vector that holds just quick checks the length and the identity of the one
  // entry together.
  ASSERT_EQ(GameSDK::GetLoginSdks(), std::vector<shell::IThirdPartLogin*>{quick});
  auto players = GameSDK::GetAdsPlayers();
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(players[0]->GetPlayerType(), 8);
  EXPECT_EQ(quick->GetLoginType(), 16);
  // The order counts here: entry 0 is the channel, entry 1 the ad player. Both are cast to the
  // shared base before the comparison, since a base class part of an object may have another
  // address than the object itself.
  const auto all = GameSDK::allSDKs();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], static_cast<shell::ISDKBase*>(quick));
  EXPECT_EQ(all[1], static_cast<shell::ISDKBase*>(players[0]));
  for (const char* name : {"QuickSDKAPI", "AdsTradplusGO"}) {
    auto* object = engine::GameObject::Find(name);
    ASSERT_NE(object, nullptr) << name;
    EXPECT_TRUE(object->keptAcrossLoads()) << name;
  }
  EXPECT_TRUE(log.contains("SDK Begin Init"));
  // The text ends at the opening bracket, so the udid's value is left unchecked.
  EXPECT_TRUE(log.contains("InitBugly debug(False) udid("));
  EXPECT_TRUE(sdks::CrashReporter::instance().handlerInstalled());
  // Lua sees the wrappers as their own classes.
  EXPECT_EQ(text("return CS.GameSDK.GetLoginSdks()[1]:GetLoginType() .. ' ' .. "
                 "CS.GameSDK.GetAdsPlayers()[1]:GetPlayerType() .. ' ' .. #CS.GameSDK.GetAdsPlayers()"),
            "16 8 1");
  // Both calls must hand Lua something that compares equal, so scripts can test wrappers for
  // identity with ==.
  EXPECT_EQ(text("return tostring(CS.GameSDK.GetQuickSDK() == CS.GameSDK.GetLoginSdks()[1])"), "true");
}

TEST_F(GameSDKTest, AllInitializedOnceTheChannelReportsItsInitialisation) {
  init();
  EXPECT_EQ(text("return tostring(CS.GameSDK.IsAllSDKInitialized())"), "false");
  run("CS.GameSDK.GetQuickSDK():DoSDKInit(handler('sdk', {'OnInitSuccess'}))");
  // DoSDKInit only starts the work. The channel's answer comes in a later frame, so straight after
  // the call the state is still false.
  EXPECT_EQ(text("return tostring(CS.GameSDK.IsAllSDKInitialized())"), "false");
  ASSERT_TRUE(world.runUntil([] { return GameSDK::IsAllSDKInitialized(); }, 20));
  EXPECT_EQ(calls(), "sdk.OnInitSuccess()");
}

TEST_F(GameSDKTest, XsollaBillingTwiceKeepsOneComponentAndOneEntry) {
  init();
  run("CS.GameSDK.UseXSollaBilling() CS.GameSDK.UseXSollaBilling()");

  auto* game = engine::GameObject::Find("Game");
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->GetComponents<shell::IAPXsolla>().size(), 1u);
  // The channel, the ad player and one purchase wrapper make three; a repeated entry would make
  // four.
  EXPECT_EQ(GameSDK::allSDKs().size(), 3u);
  EXPECT_EQ(GameSDK::GetIAPInstance(), game->GetComponent<shell::IAPXsolla>());
  // Buy runs before InitData here and InitData gets two empty tables. A Lua error in either would
  // come back as an error text in place of true.
  EXPECT_EQ(text("local iap = CS.GameSDK.GetIAPInstance() iap:Buy('sku', 1) iap:InitData({}, {}) "
                 "return tostring(iap:IsInitialized())"),
            "true");
}

TEST_F(GameSDKTest, WrappersThatAreNeverMadeAreNoneAndTheirTrackingDoesNothing) {
  init();
  // tostring turns a missing wrapper into the text nil, so five of them read as nil five times.
  // Joining a bare nil with .. would raise an error.
  EXPECT_EQ(text("return tostring(CS.GameSDK.GetAppsFlyerAPI()) .. tostring(CS.GameSDK.GetFireBaseAPI()) .. "
                 "tostring(CS.GameSDK.GetCNOfficialCustomPayAPI()) .. tostring(CS.GameSDK.GetQKGameIOSSDK()) .. "
                 "tostring(CS.GameSDK.GetIAPInstance())"),
            "nilnilnilnilnil");
  // run fails the test on a Lua error, so these calls have to cope with a wrapper that does not
  // exist.
  run("CS.GameSDK.TrackFirebaseEvent('k', 'v', {}) CS.GameSDK.TrackAppsflyerEvent('k', 'v', {}) "
      "CS.GameSDK.TrackEvent('k', 'v', {a = 1}) CS.GameSDK.StartTencentUnion('a', 'b') "
      "CS.GameSDK.TrackSingularPurchase('e', 'CNY', 6.5, 'sku', 'name', 'cat')");
  run("CS.GameSDK.CNCertificate = 'cert' CS.GameSDK.CNSelectedServerID = 7");
  EXPECT_EQ(text("return CS.GameSDK.CNCertificate .. CS.GameSDK.CNSelectedServerID"), "cert7");
  EXPECT_FALSE(log.containsError(""));
}

TEST_F(GameSDKTest, LazilyMadeBridgesAreSingleAndSurviveSceneLoads) {
  EXPECT_EQ(text("return tostring(CS.GameSDK.GetTencentGDTSDK() == CS.GameSDK.GetTencentGDTSDK())"), "true");
  // The left side calls the getter that makes the bridge, the right side reads the class's own
  // instance field; both must give the same object.
  EXPECT_EQ(text("return tostring(CS.GameSDK.GetBytedanceAppLogSDK() == CS.BytedanceAppLogSDK.instance)"), "true");
  EXPECT_EQ(GameSDK::GetTencentGDTSDK(), GameSDK::GetTencentGDTSDK());
  for (const char* name : {"TencentGDTSDK", "BytedanceAppLog"}) {
    auto* object = engine::GameObject::Find(name);
    ASSERT_NE(object, nullptr) << name;
    EXPECT_TRUE(object->keptAcrossLoads()) << name;
  }
  // Not part of any list.
  init();
  // The two entries are the channel and the ad player that init has just added.
  EXPECT_EQ(GameSDK::allSDKs().size(), 2u);
}

TEST_F(GameSDKTest, ListOperationsBeforeInitLogAndAnswerNothing) {
  // Reads as false, two lengths of 0, then nil. The lists come back as tables even before Init,
  // otherwise # would raise an error.
  EXPECT_EQ(text("return tostring(CS.GameSDK.IsAllSDKInitialized()) .. #CS.GameSDK.GetLoginSdks() .. "
                 "#CS.GameSDK.GetAdsPlayers() .. tostring(CS.GameSDK.GetQuickSDK())"),
            "false00nil");
  // These calls raise no Lua error before Init either; misuse is reported through the log, so a
  // script that calls too early keeps running.
  run("CS.GameSDK.TrackEvent('k', 'v', {}) CS.GameSDK.UseXSollaBilling() CS.GameSDK.Clear()");
  EXPECT_TRUE(log.containsError("[GameSDK.IsAllSDKInitialized] called before GameSDK.Init"));
  EXPECT_TRUE(log.containsError("[GameSDK.UseXSollaBilling] called before GameSDK.Init"));
}

TEST_F(GameSDKTest, ObjectOfTheRightNameWithoutItsComponentIsLeftOutWithAnError) {
  // Init looks for this name first and so meets the bare object instead of making a complete one.
  engine::GameObject::Create("QuickSDKAPI");
  init();
  EXPECT_EQ(GameSDK::GetQuickSDK(), nullptr);
  EXPECT_TRUE(GameSDK::GetLoginSdks().empty());
  EXPECT_EQ(GameSDK::allSDKs().size(), 1u);
  // With the channel left out nothing holds the answer back, although the ad player in the list
  // has not been started.
  EXPECT_TRUE(GameSDK::IsAllSDKInitialized());
  EXPECT_TRUE(log.containsError("[GameSDK.Init] the scene object QuickSDKAPI has no QuickSDKAPI component"));

  shell::Game::Cleanup();
  // Cleanup alone leaves the good object in the scene, where the next Init would find it. It is
  // destroyed at once, so that the bare object of the same name is the one found.
  engine::Object::DestroyImmediate(engine::GameObject::Find("AdsTradplusGO"));
  engine::GameObject::Create("AdsTradplusGO");
  init();
  EXPECT_TRUE(log.containsError("[GameSDK.Init] the scene object AdsTradplusGO has no AdsTradplus component"));
}

TEST_F(GameSDKTest, InitWithoutASceneObjectIsRefusedAtOnce) {
  run("CS.GameSDK.Init(nil)");
  EXPECT_TRUE(log.containsError("[GameSDK.Init] no scene object was given; the SDKs are not started"));
  // Together with the missing QuickSDKAPI object this shows that the refusal comes before any work
  // is done, so no half-built state is left behind.
  EXPECT_FALSE(log.contains("SDK Begin Init"));
  EXPECT_EQ(GameSDK::GetQuickSDK(), nullptr);
  EXPECT_EQ(engine::GameObject::Find("QuickSDKAPI"), nullptr);
  EXPECT_EQ(text("return #CS.GameSDK.GetLoginSdks()"), "0");
}

// A restart: Game.Cleanup clears every wrapper, the next Lua run's Init finds the same objects.
TEST_F(GameSDKTest, RestartClearsTheWrappersAndTheNextInitReusesThem) {
  init();
  run("CS.GameSDK.UseXSollaBilling()");
  run("sdk = CS.GameSDK.GetQuickSDK() sdk:DoSDKInit(handler('sdk', {'OnInitSuccess', 'OnLoginSuccess'}))");
  run("CS.GameSDK.GetAdsPlayers()[1]:InitData(handler('ads', {'OnReadyToPlay'}))");
  ASSERT_TRUE(world.runUntil([] { return GameSDK::IsAllSDKInitialized(); }, 20));
  // Both pointers are taken before the cleanup, to be compared with what the second Init finds.
  auto* quick = GameSDK::GetQuickSDK();
  auto* ads = GameSDK::GetAdsPlayers()[0];

  shell::Game::Cleanup();
  EXPECT_EQ(GameSDK::sdkCount(), 0u);
  EXPECT_TRUE(log.contains("[QuickSDKAPI] title: Clear, message: "));
  // A result for the old run's tables reaches nobody.
  clearCalls();
  // Calls the old wrapper directly, which outlives Cleanup. The old Lua environment is still alive
  // at this point and could record a call, so the empty list shows that Cleanup itself dropped the
  // tables.
  quick->onLoginSuccess({"1", "a", "t"}, "");
  EXPECT_EQ(calls(), "");

  restartLua();
  // Another game object is passed this time, yet the wrappers are the earlier ones, as Init looks
  // them up by their own object names.
  run("CS.GameSDK.Init(CS.GameObject('Game2'))");
  EXPECT_EQ(GameSDK::GetQuickSDK(), quick);
  EXPECT_EQ(GameSDK::GetAdsPlayers()[0], ads);
  EXPECT_EQ(GameSDK::allSDKs().size(), 3u);  // the purchase wrapper stays the current one
  // Initialised once per process: the new general table is only stored.
  const size_t inits = sdks::EventLog::instance().find("channel", "init").size();
  // The number of inits was taken just before this call and is compared five frames later, so it
  // does not matter how many the first run recorded.
  run("CS.GameSDK.GetQuickSDK():DoSDKInit(handler('sdk2', {'OnInitSuccess'}))");
  step(5);
  EXPECT_EQ(sdks::EventLog::instance().find("channel", "init").size(), inits);
  // No second init was sent, so this answer still rests on the result from the first run.
  EXPECT_TRUE(GameSDK::IsAllSDKInitialized());
  EXPECT_EQ(engine::GameObject::Find("QuickSDKAPI")->GetComponents<shell::QuickSDKAPI>().size(), 1u);
}

}  // namespace
