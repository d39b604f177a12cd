/*
 * Drives the two ad players through Lua and checks what comes back to a Lua handler table, to the
 * captured log and to the recorded SDK events. The Tradplus tests reach their player through
 * GameSDK, shape the simulated SDK's answers with a scenario and step the world until the expected
 * calls are there. A scenario is loaded before the start call, so that the initialisation and the
 * first load already follow it. The debug player is put on an object by the test itself and runs
 * on world time, so its checks count frames.
 */
#include <gtest/gtest.h>

#include "SdkTest.h"
#include "platform/engine/GameObject.h"
#include "platform/sdks/RewardedVideoSdk.h"
#include "platform/sdks/Scenario.h"
#include "shell/sdk/AdsDebug.h"
#include "shell/sdk/AdsTradplus.h"
#include "shell/sdk/GameSDK.h"

namespace {

using shell::AdsTradplus;

class AdsTradplusTest : public sdktest::SdkTest {
 protected:
  void SetUp() override {
    // Init has to come first, because GetAdsPlayers reads the list that Init fills. Lua counts
    // from 1, so [1] is the first player.
    run("CS.GameSDK.Init(CS.GameObject('Game')) ads = CS.GameSDK.GetAdsPlayers()[1] "
        "ads:InitData(handler('ads', {'OnReadyToPlay', 'OnPlayEvent'}))");
  }
  void script(const std::string& json) { ASSERT_TRUE(sdks::Scenario::loadText(json, "test scenario")); }
  // Compares the whole list, so an extra or misplaced call keeps the condition false until the 60
  // frames are used up and the caller's ASSERT fails.
  bool waitFor(const std::string& expected) {
    return world.runUntil([&] { return calls() == expected; }, 60);
  }
};

TEST_F(AdsTradplusTest, StartsOnceLoadsTheFirstAdAndReportsAPlaybackInOrder) {
  run("CS.GameSDK.StartTradPlusAdPlayer('app-1', 'pos-1')");
  EXPECT_EQ(text("return tostring(ads:Play())"), "false");  // nothing loaded yet: nothing shown
  ASSERT_TRUE(waitFor("ads.OnReadyToPlay()"));
  EXPECT_TRUE(log.contains("[AdsTradplus] OnInitFinishTrue"));
  EXPECT_TRUE(log.contains("[AdsTradplus] OnAdLoaded"));

  // Without this the first OnReadyToPlay would stay at the head of the list and the exact
  // comparison below could not match.
  clearCalls();
  EXPECT_EQ(text("return tostring(ads:IsReady()) .. tostring(ads:Play())"), "truetrue");
  // 0 shown, 1 reward, 2 closed; then the SDK loads the next ad by itself.
  ASSERT_TRUE(waitFor("ads.OnPlayEvent(0) ads.OnPlayEvent(1) ads.OnPlayEvent(2) ads.OnReadyToPlay()"));

  const auto loads = sdks::EventLog::instance().find("ads", "loadRewardedVideo");
  // An ASSERT, since loads[0] is read next.
  ASSERT_FALSE(loads.empty());
  EXPECT_EQ(loads[0].text("posId"), "pos-1");
  EXPECT_EQ(loads[0].text("userId"), "rewardVideo_userId");
  EXPECT_EQ(loads[0].text("customData"), "rewardVideo_customData");
  // The argument is a variant, so std::get checks the type as well: a value recorded as anything
  // but a bool throws and fails the test.
  EXPECT_EQ(std::get<bool>(*loads[0].arg("reloadCallback")), false);
  const auto shows = sdks::EventLog::instance().find("ads", "showRewardedVideo");
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(shows[0].text("sceneId"), "sceneId");

  // A second start with other ids is logged and changes nothing.
  log.clear();
  run("CS.GameSDK.StartTradPlusAdPlayer('app-2', 'pos-2')");
  EXPECT_TRUE(log.contains("[AdsTradplus] InitAndStart"));
  // The log line above shows that the second start arrived; the single init and the unchanged
  // posID show that it had no effect.
  EXPECT_EQ(sdks::EventLog::instance().find("ads", "init").size(), 1u);
  EXPECT_EQ(AdsTradplus::posID, "pos-1");
  EXPECT_EQ(text("return ads:GetPlayerType() .. tostring(ads:IsInitialized())"), "8true");
}

TEST_F(AdsTradplusTest, ShowFailuresAndSkipsAreLoggedWithoutReachingLuaAsEvents) {
  // The show list is used up one entry per playback: the first fails, the second is skipped. The
  // load entry lets one layer fail while the load as a whole still ends in OnReadyToPlay.
  script(R"({"ads": {"show": [{"result": "failure"}, {"result": "skipped"}], "load": [{"result": "layerFailure"}]}})");
  run("CS.GameSDK.StartTradPlusAdPlayer('app', 'pos')");
  ASSERT_TRUE(waitFor("ads.OnReadyToPlay()"));
  EXPECT_TRUE(log.contains("[AdsTradplus] OnOneLayerLoadFailed"));
  clearCalls();
  run("ads:Play()");
  ASSERT_TRUE(waitFor("ads.OnReadyToPlay()"));  // the failed show gave no play event
  EXPECT_TRUE(log.contains("[AdsTradplus] OnShowFailed"));
  clearCalls();
  run("ads:Play()");
  ASSERT_TRUE(waitFor("ads.OnPlayEvent(0) ads.OnPlayEvent(2) ads.OnReadyToPlay()"));  // no reward
}

TEST_F(AdsTradplusTest, FailedInitialisationLoadsNothing) {
  script(R"({"ads": {"init": {"result": "failure"}}})");
  run("CS.GameSDK.StartTradPlusAdPlayer('app', 'pos')");
  // Where nothing may happen there is no call to wait for, so a fixed ten frames give a wrong load
  // or event the time to show up.
  step(10);
  EXPECT_TRUE(log.contains("[AdsTradplus] OnInitFinishFalse"));
  EXPECT_FALSE(AdsTradplus::initSuccess);
  EXPECT_TRUE(sdks::EventLog::instance().find("ads", "loadRewardedVideo").empty());
  EXPECT_EQ(text("return tostring(ads:IsReady()) .. tostring(ads:Play())"), "falsefalse");
  EXPECT_EQ(calls(), "");
}

// The player asks for the first ad only; the SDK keeps trying after a failed load, ever less often.
TEST_F(AdsTradplusTest, AFailedLoadIsFollowedByTheSdksOwnRetries) {
  script(R"({"ads": {"load": [{"result": "failure"}, {"result": "failure"}, {"result": "success"}]}})");
  run("CS.GameSDK.StartTradPlusAdPlayer('app', 'pos')");
  // Allows 600 frames instead of the usual 60, because two retries with growing pauses lie before
  // the load that succeeds.
  ASSERT_TRUE(world.runUntil([&] { return calls() == "ads.OnReadyToPlay()"; }, 600));
  EXPECT_EQ(log.count("[AdsTradplus] OnLoadFailed"), 2u);
  EXPECT_EQ(sdks::EventLog::instance().find("ads", "loadRewardedVideo").size(), 1u);
  EXPECT_EQ(text("return tostring(ads:Play())"), "true");
}

TEST_F(AdsTradplusTest, EventsAfterClearAreLoggedAndDropped) {
  // Clear runs in the same chunk as the start, before a frame is stepped, so the ad finishes
  // loading after the player has been cleared.
  run("CS.GameSDK.StartTradPlusAdPlayer('app', 'pos') ads:Clear()");
  step(10);
  EXPECT_TRUE(log.contains("[AdsTradplus] OnAdLoaded"));
  EXPECT_EQ(calls(), "");
}

class AdsDebugTest : public sdktest::SdkTest {};

// One second is 60 frames of the world's fixed step.
TEST_F(AdsDebugTest, ReadyEverySecondAndEveryPlayRewardsOneSecondLater) {
  auto* ads = engine::GameObject::Create("Ads")->AddComponent<shell::AdsDebug>();
  auto set = env->setGlobal("ads", static_cast<engine::Component*>(ads));
  ASSERT_TRUE(set);
  run("ads:InitData(handler('ads', {'OnReadyToPlay', 'OnPlayEvent'}))");
  // 59 frames stay just under a second and 61 lie just past it, so the check does not depend on
  // the exact frame at which the timer fires. Another 60 make 121 and bring the second call.
  step(59);
  EXPECT_EQ(calls(), "");
  step(2);
  EXPECT_EQ(calls(), "ads.OnReadyToPlay()");
  step(60);
  EXPECT_EQ(calls(), "ads.OnReadyToPlay() ads.OnReadyToPlay()");

  clearCalls();
  EXPECT_EQ(text("return tostring(ads:Play()) .. tostring(ads:IsReady()) .. ads:GetPlayerType()"), "truetrue1");
  // Play came at frame 121, so the reward is due near 181. 58 steps end at 179, before the ready
  // call near 180; 4 more end at 183, past both.
  step(58);
  EXPECT_EQ(calls(), "");
  step(4);
  // Only the reward, beside the ready timer's call: no 0, no 2.
  const std::string played = calls();
  // Searches for parts of the list, because the ready call falls into the same four frames and its
  // place beside the reward is left open.
  EXPECT_NE(played.find("ads.OnPlayEvent(1)"), std::string::npos) << played;
  EXPECT_EQ(played.find("OnPlayEvent(0)"), std::string::npos) << played;
  EXPECT_EQ(played.find("OnPlayEvent(2)"), std::string::npos) << played;

  clearCalls();
  run("ads:Clear()");
  // 130 frames are more than two seconds, so two ready calls would have come due without the
  // Clear.
  step(130);
  EXPECT_EQ(calls(), "");
  EXPECT_FALSE(log.containsError(""));
}

}  // namespace
