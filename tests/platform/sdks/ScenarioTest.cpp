#include "platform/sdks/Scenario.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using sdks::Scenario;

class ScenarioTest : public ::testing::Test {
 protected:
  ScenarioTest() { Scenario::reset(); }
  testsupport::LogCapture log;
};

TEST_F(ScenarioTest, CallsWithoutAnEntrySucceedWithTheDefaultDelay) {
  const Scenario::Answer a = Scenario::current().next("channel", "login");
  EXPECT_TRUE(a.succeeded());
  EXPECT_EQ(a.delay, Scenario::kDefaultDelay);
  EXPECT_TRUE(a.data.empty());
}

TEST_F(ScenarioTest, ListsAnswerInTurnAndRepeatTheLastKeyedEntriesComeFirst) {
  ASSERT_TRUE(Scenario::loadText(R"({
    "channel": {
      "pay": [{"result": "cancel", "delay": 0}, {"result": "failure", "data": {"orderId": 17, "ok": true}}],
      "getConfigValue": {"data": {"value": "any"}},
      "getConfigValue:region": {"data": {"value": "eu"}, "delay": 9}
    }})", "s.json"));
  // Taken after the load, so the reference is to the scenario just read.
  Scenario& s = Scenario::current();
  EXPECT_EQ(s.next("channel", "pay").result, "cancel");
  const Scenario::Answer second = s.next("channel", "pay");
  EXPECT_EQ(second.result, "failure");
  // Numbers and booleans in data are handed out as text: 17 becomes "17" and true becomes "true".
  EXPECT_EQ(second.value("orderId"), "17");
  EXPECT_EQ(second.value("ok"), "true");
  // The list holds two answers, so the third call gets the second one again.
  EXPECT_EQ(s.next("channel", "pay").result, "failure");
  EXPECT_EQ(s.next("channel", "getConfigValue", "region").value("value"), "eu");
  // "region" has its own entry under "getConfigValue:region"; "lang" has none and falls back on
  // the entry without a key.
  EXPECT_EQ(s.next("channel", "getConfigValue", "lang").value("value"), "any");
  // An SDK that the scenario does not mention still succeeds.
  EXPECT_TRUE(s.next("ads", "show").succeeded());
}

TEST_F(ScenarioTest, NumbersReadAsTheShortestTextThatMeansThemAndWholeDelaysMayHaveAFraction) {
  ASSERT_TRUE(Scenario::loadText(R"({"channel": {"login": {"delay": 2.0, "data": {
      "a": 0.1, "b": 1e-7, "c": 2.0, "d": -0.5, "e": 1e21, "f": 12345678901234567890, "g": 3}}}})", "s.json"));
  const Scenario::Answer a = Scenario::current().next("channel", "login");
  EXPECT_EQ(a.delay, 2);
  const std::vector<std::pair<const char*, const char*>> texts = {
      {"a", "0.1"}, {"b", "1e-07"}, {"c", "2"}, {"d", "-0.5"}, {"e", "1e+21"}, {"f", "12345678901234567890"}, {"g", "3"}};
  for (const auto& [key, text] : texts) EXPECT_EQ(a.value(key), text) << key;
}

TEST_F(ScenarioTest, AFileMayStartWithAByteOrderMark) {
  ASSERT_TRUE(Scenario::loadText("\xEF\xBB\xBF{\"ads\": {\"init\": {\"result\": \"failure\"}}}", "bom.json"));
  EXPECT_EQ(Scenario::current().next("ads", "init").result, "failure");
}

TEST_F(ScenarioTest, UnknownSdksCallsAndFieldsAreLoggedAndIgnored) {
  // The load succeeds in spite of the unknown names. A key after a colon is not accepted for every
  // call: "login:5" is unknown, whereas "getConfigValue:region" works.
  ASSERT_TRUE(Scenario::loadText(R"({"payments": {}, "channel": {"logn": {}, "login:5": {}, "init": {"reslt": "x"}},
                                     "ads": {"show": {"result": "skipped"}}})", "s.json"));
  EXPECT_TRUE(log.contains("[sdks.Scenario] s.json: unknown SDK \"payments\""));
  EXPECT_TRUE(log.contains("[sdks.Scenario] s.json: unknown call channel.logn; it is ignored"));
  EXPECT_TRUE(log.contains("[sdks.Scenario] s.json: unknown call channel.login:5; it is ignored"));
  EXPECT_TRUE(log.contains("[sdks.Scenario] s.json: channel.init has an unknown field \"reslt\""));
  EXPECT_EQ(Scenario::current().next("ads", "show").result, "skipped");
}

TEST_F(ScenarioTest, MalformedFilesAreRefusedNamingWhatIsWrongAndKeepTheCurrentScenario) {
  ASSERT_TRUE(Scenario::loadText(R"({"ads": {"init": {"result": "failure"}}})", "good.json"));
  const std::string deep = std::string(100, '[') + std::string(100, ']');
  struct Case {
    std::string text;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"{\"channel\": ", "bad.json is not a JSON document"},
      {deep, "bad.json is not a JSON document"},
      {"[1]", "bad.json must hold an object of SDKs, not an array"},
      {R"({"channel": []})", "bad.json: channel must be an object of calls, not an array"},
      {R"({"channel": {"login": 5}})", "bad.json: channel.login must be an object, not a number"},
      {R"({"channel": {"login": []}})", "bad.json: channel.login is an empty list of answers"},
      {R"({"channel": {"login": {"result": 1}}})", "bad.json: channel.login.result must be a text, not a number"},
      {R"({"channel": {"login": {"result": "cancel"}}})",
       "bad.json: channel.login.result \"cancel\" is not one of: success, failure"},
      {R"({"channel": {"pay": [{}, {"delay": -1}]}})",
       "bad.json: channel.pay[1].delay must be a whole number of frames from 0 to 600"},
      {R"({"channel": {"pay": {"delay": 2.5}}})", "bad.json: channel.pay.delay must be a whole number"},
      {R"({"channel": {"pay": {"data": []}}})", "bad.json: channel.pay.data must be an object, not an array"},
      {R"({"channel": {"pay": {"data": {"orderId": {}}}}})",
       "bad.json: channel.pay.data.orderId must be a text, number or boolean, not an object"},
      // A key given twice would leave one of the two answers unused without a word.
      {R"({"ads": {}, "ads": {}})", "bad.json: the SDK \"ads\" is given twice"},
      {R"({"channel": {"login": {}, "login": {"result": "failure"}}})", "bad.json: channel.login is given twice"},
      {R"({"channel": {"pay": [{}, {"result": "cancel", "result": "failure"}]}})",
       "bad.json: channel.pay[1].result is given twice"},
      {R"({"channel": {"pay": {"data": {"orderId": "a", "orderId": "b"}}}})",
       "bad.json: channel.pay.data.orderId is given twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    log.clear();
    EXPECT_FALSE(Scenario::loadText(c.text, "bad.json"));
    EXPECT_TRUE(log.containsError(c.error)) << (log.lines().empty() ? "" : log.lines().back().text);
  }
  EXPECT_EQ(Scenario::current().next("ads", "init").result, "failure");
}

TEST_F(ScenarioTest, FilesAreReadFromDisk) {
  testsupport::TempDir dir;
  const std::string path = dir / "scenario.json";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is loaded.
  std::ofstream(path) << R"({"channel": {"login": {"result": "failure", "data": {"errMsg": "banned"}}}})";
  ASSERT_TRUE(Scenario::loadFile(path));
  EXPECT_EQ(Scenario::current().next("channel", "login").value("errMsg"), "banned");
  EXPECT_FALSE(Scenario::loadFile(dir / "missing.json"));
  EXPECT_TRUE(log.containsError("[sdks.Scenario] cannot read the scenario file"));
}

}  // namespace
