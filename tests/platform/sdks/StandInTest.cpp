// The stand-ins answer as SDKs do: engine messages to the listener object, on later frames.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <limits>
#include <sstream>

#include "platform/android/AnalyticsBridges.h"
#include "platform/android/JavaClass.h"
#include "platform/android/JavaHost.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/testing/World.h"
#include "platform/sdks/ChannelSdk.h"
#include "platform/sdks/EventLog.h"
#include "platform/sdks/RewardedVideoSdk.h"
#include "platform/sdks/Scenario.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// Records "frame:method(argument)" for every message it is sent.
class Listener : public engine::Component {
 public:
  // Registers one handler per name. The lambda keeps the bare pointer, so the names must live as
  // long as the component, as string literals do.
  explicit Listener(std::initializer_list<const char*> methods) {
    for (const char* m : methods)
      addMessageHandler(m, [this, m](const std::string& arg) {
        heard.push_back(std::to_string(engine::Time::frameCount() - start) + ":" + m + "(" + arg + ")");
      });
  }
  // Frames are counted from the creation of the listener, so expected values do not depend on how
  // many frames ran before.
  int64_t start = engine::Time::frameCount();
  std::vector<std::string> heard;
};

class StandInTest : public ::testing::Test {
 protected:
  // Both are shared by the whole process; without this, answers and events from one test would
  // show up in the next.
  StandInTest() {
    sdks::Scenario::reset();
    sdks::EventLog::instance().clear();
  }
  testsupport::LogCapture log;
  engine::testing::World world;
};

TEST_F(StandInTest, ChannelAnswersArriveAsMessagesAfterTheirDelayNeverInTheCall) {
  // Messages find their object by name, so this name must match the one given to setListener
  // below.
  auto* listener = engine::GameObject::Create("Channel")
                       ->AddComponent<Listener>(std::initializer_list<const char*>{"onInitSuccess", "onLoginSuccess",
                                                                                    "onLoginFailed", "onPayCancel"});
  // The first login fails after 4 frames and the second succeeds after 1, so the answers arrive in
  // a different order from the calls.
  ASSERT_TRUE(sdks::Scenario::loadText(R"({"channel": {"init": {"delay": 0}, "login": [
      {"result": "failure", "data": {"errMsg": "busy"}, "delay": 4}, {"data": {"uid": "9"}, "delay": 1}],
      "pay": {"result": "cancel", "delay": 3}}})", "s"));
  auto& channel = sdks::ChannelSdk::instance();
  channel.setListener("Channel");
  channel.init();
  channel.login();
  channel.login();
  sdks::ChannelOrder order;
  order.cpOrderID = "cp-1";
  order.extrasParams = "x";
  channel.pay(order, {});
  // Holds even for init with its delay of 0, which is heard on frame 1.
  EXPECT_TRUE(listener->heard.empty());
  // Five frames cover the longest delay, 4.
  world.step(5);
  EXPECT_EQ(listener->heard,
            (std::vector<std::string>{
                "1:onInitSuccess()",
                R"(1:onLoginSuccess({"uid":"9","userName":"player10001","token":"stand-in-token-1","errMsg":""}))",
                R"(3:onPayCancel({"orderId":"order-1","cpOrderId":"cp-1","extraParam":"x"}))",
                R"(4:onLoginFailed({"errMsg":"busy"}))"}));
}

TEST_F(StandInTest, EveryCallGoesToTheEventLogAndItsFileAsJsonLines) {
  testsupport::TempDir dir;
  const std::string path = dir / "sdk.jsonl";
  ASSERT_TRUE(sdks::EventLog::instance().writeTo(path));
  auto& channel = sdks::ChannelSdk::instance();
  // This call is logged as well and takes lines[0], so enterGame is lines[1].
  channel.setListener("Nobody");
  sdks::ChannelRole role;
  // The quote inside the value must come out escaped, or the line would not be valid JSON.
  role.gameRoleID = "r\"1";
  channel.enterGame(role);
  channel.showToolbar(5);
  // Goes in through the Java class instead of an SDK object and still ends up in the same log,
  // with its bare argument 3 recorded as targetLevel.
  android::JavaClass(android::AnalyticsBridges::kAppLogClass).callStatic<void>("OnEventUpdateLevel", int32_t{3});
  // Closed before reading, so that buffered lines are in the file.
  sdks::EventLog::instance().closeFile();

  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[1].find(R"("sdk":"channel","call":"enterGame","args":{"gameRoleBalance":"","gameRoleID":"r\"1")"),
            std::string::npos)
      << lines[1];
  EXPECT_NE(lines[2].find(R"("call":"showToolbar","args":{"place":5}})"), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find(R"("sdk":"BytedanceAppLog","call":"OnEventUpdateLevel","args":{"targetLevel":3}})"),
            std::string::npos)
      << lines[3];
  // Missing parent folders are not created; the call reports failure.
  EXPECT_FALSE(sdks::EventLog::instance().writeTo(dir / "no/such/folder/x.jsonl"));
}

TEST_F(StandInTest, EveryValueIsWrittenAsValidJson) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    sdks::EventLog::Value value;
    const char* written;
  };
  const std::vector<Case> cases = {
      {nan, R"("NaN")"},
      {inf, R"("Infinity")"},
      {-inf, R"("-Infinity")"},
      {0.1, "0.1"},
      {std::string("caf\xC3\xA9"), "\"caf\xC3\xA9\""},  // UTF-8 stays as it is
      // What is not UTF-8 becomes U+FFFD: a stray byte, a sequence cut short, an overlong form.
      {std::string("a\xFF" "b"), "\"a\xEF\xBF\xBD" "b\""},
      {std::string("\xE2\x82"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {std::string("\xC0\xAF"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {std::string("nul\0in", 6), R"("nul\u0000in")"},
  };
  for (const Case& c : cases) {
    const std::string line = sdks::EventLog::toJsonLine({7, "channel", "pay", {{"price", c.value}}});
    SCOPED_TRACE(line);
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseValidateEncodingFlag>(line.c_str(), line.size());
    ASSERT_FALSE(doc.HasParseError());
    EXPECT_NE(line.find(std::string("\"price\":") + c.written + "}"), std::string::npos);
  }
}

TEST_F(StandInTest, TheHistoryInMemoryKeepsTheNewestEvents) {
  auto& log = sdks::EventLog::instance();
  // The loop includes kMaxEvents and so records one event more than fits. Event 0 drops out, which
  // leaves 1 at the front and kMaxEvents at the back.
  for (size_t i = 0; i <= sdks::EventLog::kMaxEvents; ++i) log.record("ads", "n", {{"i", static_cast<int64_t>(i)}});
  ASSERT_EQ(log.events().size(), sdks::EventLog::kMaxEvents);
  EXPECT_EQ(std::get<int64_t>(*log.events().front().arg("i")), 1);
  EXPECT_EQ(std::get<int64_t>(*log.events().back().arg("i")), static_cast<int64_t>(sdks::EventLog::kMaxEvents));
}

TEST_F(StandInTest, RewardedVideoLoadsShowsInOrderAndReloadsAfterTheClose) {
  auto* listener = engine::GameObject::Create("Ads")->AddComponent<Listener>(std::initializer_list<const char*>{
      "OnInitFinish", "OnAdLoaded", "OnImpression", "OnRewarded", "OnAdClosed", "OnShowFailed"});
  auto& ads = sdks::RewardedVideoSdk::instance();
  ads.setListener("Ads");
  ads.init("app");
  ads.showRewardedVideo("p", "s");  // nothing loaded: a show failure
  world.step(3);
  ASSERT_TRUE(ads.initialised());
  ads.loadRewardedVideo("p", {});
  // Loading finishes on a later frame, never inside the call.
  EXPECT_FALSE(ads.isReady("p"));
  world.step(2);
  EXPECT_TRUE(ads.isReady("p"));
  ads.showRewardedVideo("p", "sceneId");
  // Showing uses up the loaded ad at once, before any of its messages arrive.
  EXPECT_FALSE(ads.isReady("p"));
  // Ten frames are enough for the show, the close and the reload that follows.
  world.step(10);
  std::vector<std::string> methods;
  // Cuts off the frame number, so "3:OnAdLoaded(p)" becomes "OnAdLoaded(p)" and only the order is
  // compared.
  for (const auto& h : listener->heard) methods.push_back(h.substr(h.find(':') + 1));
  // The early show fails after init has finished. The second OnAdLoaded comes without another call
  // to loadRewardedVideo.
  EXPECT_EQ(methods, (std::vector<std::string>{"OnInitFinish(True)", "OnShowFailed(p)", "OnAdLoaded(p)",
                                               "OnImpression(p)", "OnRewarded(p)", "OnAdClosed(p)", "OnAdLoaded(p)"}));
  EXPECT_TRUE(ads.isReady("p"));
}

TEST_F(StandInTest, RewardedVideoRetriesAFailedLoadByItselfLessAndLessOften) {
  auto* listener = engine::GameObject::Create("Ads")->AddComponent<Listener>(
      std::initializer_list<const char*>{"OnInitFinish", "OnLoadFailed", "OnAdLoaded"});
  ASSERT_TRUE(sdks::Scenario::loadText(R"({"ads": {"load": {"result": "failure", "delay": 1}}})", "s"));
  auto& ads = sdks::RewardedVideoSdk::instance();
  ads.setListener("Ads");
  ads.init("app");
  world.step(3);
  ads.loadRewardedVideo("retried", {});  // a placement of its own: the SDK outlives a test
  world.step(4000);
  std::vector<int64_t> failedAt;
  for (const auto& h : listener->heard)
    if (h.find("OnLoadFailed") != std::string::npos) failedAt.push_back(std::stoll(h.substr(0, h.find(':'))));
  // One load asked for, then the SDK's own: never a flood, never given up.
  ASSERT_GE(failedAt.size(), 5u);
  EXPECT_LE(failedAt.size(), 12u);
  for (size_t i = 2; i < failedAt.size(); ++i)
    EXPECT_GE(failedAt[i] - failedAt[i - 1], failedAt[i - 1] - failedAt[i - 2]) << i;
  EXPECT_EQ(sdks::EventLog::instance().find("ads", "loadRewardedVideo").size(), 1u);
  EXPECT_FALSE(ads.isReady("retried"));
}

}  // namespace
