/*
 * Tests the wrapper for the channel's login, payment and role calls against a simulated channel
 * SDK. Lua calls on sdk pass through the wrapper and are recorded as channel events. Answers come
 * back as messages to the object QuickSDKAPI, or as direct calls of its listener methods, and end
 * in the general table given to DoSDKInit and, for a login, also in the table given to LoginIn. A
 * scenario sets what the channel answers; without one, login and payment succeed. These answers
 * arrive in later frames, so the tests step the world before they read the calls.
 */
#include "shell/sdk/QuickSDKAPI.h"

#include <gtest/gtest.h>

#include "SdkTest.h"
#include "platform/engine/EngineMessages.h"
#include "platform/sdks/ChannelSdk.h"
#include "platform/sdks/Scenario.h"
#include "shell/sdk/GameSDK.h"

namespace {

using shell::GameSDK;

// Lua source for the list of function names that SetUp pastes into handler('sdk', ...). The
// wrapper skips a function its table lacks, so a name missing or spelt differently here, OnPrivace
// included, shows up as an empty list of calls and not as an error.
const char* const kAll = "{'OnInitSuccess', 'OnInitFailed', 'OnLoginSuccess', 'OnLoginFailed', "
                         "'OnSwitchAccountSuccess', 'OnLogoutSuccess', 'OnSucceed', 'OnFailed', 'OnPaySuccess', "
                         "'OnPayFailed', 'OnPayCancel', 'OnExitSuccess', 'OnPrivaceAgree', 'OnPrivaceRefuse'}";

// A channel wrapper made by the facade, initialised, its general table "sdk" holding every function.
class QuickSDKAPITest : public sdktest::SdkTest {
 protected:
  void SetUp() override {
    run("CS.GameSDK.Init(CS.GameObject('Game')) sdk = CS.GameSDK.GetQuickSDK()");
    run(std::string("sdk:DoSDKInit(handler('sdk', ") + kAll + "))");
    // Waits for the init answer before the list is emptied. Without the wait OnInitSuccess would
    // arrive in the middle of a test and upset its exact comparison.
    ASSERT_TRUE(world.runUntil([] { return GameSDK::GetQuickSDK()->IsInitialized(); }, 20));
    clearCalls();
  }
  // Needs the Init done in SetUp. A fatal failure there keeps the test body from running, so the
  // pointer is not checked again.
  shell::QuickSDKAPI& quick() { return *GameSDK::GetQuickSDK(); }
  void script(const std::string& json) { ASSERT_TRUE(sdks::Scenario::loadText(json, "test scenario")); }
  // Steps until the calls list has `count` entries (at most 30 frames).
  bool waitForCalls(int count) {
    // The count must be met exactly at the end of some frame: a list that jumps from one entry to
    // three never equals 2, and the wait fails.
    return world.runUntil([&] { return text("return #calls") == std::to_string(count); }, 30);
  }
};

TEST_F(QuickSDKAPITest, LoginReachesTheLoginTableFirstThenTheGeneralOneAndNeverLogsTheToken) {
  script(R"({"channel": {"login": {"data": {"uid": "42", "userName": "ann", "token": "s3cr3t-token"}, "delay": 3}}})");
  run("sdk:LoginIn(handler('login', {'OnLoginSuccess', 'OnLoginFailed'}))");
  // The scripted delay is 3, so after two frames the answer must still be on its way.
  step(2);
  EXPECT_EQ(calls(), "");
  ASSERT_TRUE(waitForCalls(2));
  EXPECT_EQ(calls(), "login.OnLoginSuccess() sdk.OnLoginSuccess()");
  EXPECT_EQ(text("return sdk:GetUserId() .. ' ' .. sdk:GetUserName() .. ' ' .. sdk:GetCurrentToken()"),
            "42 ann s3cr3t-token");
  EXPECT_TRUE(log.contains("[QuickSDKAPI] title: onLoginSuccess, message: uid: 42 ,username: ann, msg: "));
  // GetCurrentToken gives the token to Lua, but it may appear neither in the log nor in a recorded
  // event. The events are searched for its first part, so a shortened token would be found as
  // well.
  EXPECT_EQ(log.count("s3cr3t-token"), 0u);
  for (const auto& e : events()) EXPECT_EQ(sdks::EventLog::toJsonLine(e).find("s3cr3t"), std::string::npos);

  // A second result in a row reaches only the general table: the login table was used once.
  clearCalls();
  // Calls the listener without a new LoginIn, so no fresh login table is in place.
  quick().onLoginSuccess({"43", "bob", "t2"}, "");
  EXPECT_EQ(calls(), "sdk.OnLoginSuccess()");
}

TEST_F(QuickSDKAPITest, FailedLoginAfterASuccessfulOneLogsTheUserOut) {
  // No scenario is loaded yet, so this login succeeds. The failure is loaded after it and applies
  // to the second login.
  run("sdk:LoginIn(handler('login', {'OnLoginSuccess', 'OnLoginFailed'}))");
  ASSERT_TRUE(waitForCalls(2));
  ASSERT_EQ(text("return tostring(sdk:IsLoggedIn())"), "true");
  script(R"({"channel": {"login": {"result": "failure", "data": {"errMsg": "no network"}}}})");
  clearCalls();
  run("sdk:LoginIn(handler('login2', {'OnLoginSuccess', 'OnLoginFailed'}))");
  // On success the login table is called first, on failure the general one; the text compared
  // below depends on that order.
  ASSERT_TRUE(waitForCalls(2));

  // The general table gets the message, the login table a call without arguments.
  EXPECT_EQ(calls(), "sdk.OnLoginFailed(no network) login2.OnLoginFailed()");
  // The values are nil and not those of the first login: a failed login also wipes the user who
  // was signed in before.
  EXPECT_EQ(text("return tostring(sdk:IsLoggedIn()) .. tostring(sdk:GetUserId()) .. tostring(sdk:GetCurrentToken())"),
            "falsenilnil");
  EXPECT_TRUE(log.contains("[QuickSDKAPI] title: onLoginFailed, message: msg: no network"));
}

TEST_F(QuickSDKAPITest, EveryChannelResultReachesItsHandlerFunction) {
  // One row holds the listener method, its raw argument, the exact call expected in Lua and a part
  // of the log line, or null where no log line is checked.
  struct Case {
    const char* method;
    std::string argument;
    const char* call;
    const char* logLine;
  };
  // The three fields reach Lua as three arguments in this order, so the success case expects
  // sdk.OnPaySuccess(o-1,cp-1,extra).
  const sdks::ChannelPayResult pay{"o-1", "cp-1", "extra"};
  // The JSON arguments are built by ChannelSdk's own helpers, so they have the shape the listener
  // parses, while onSucceed and onFailed take plain text. The logout row must stay at the end,
  // because the check after the loop reads the state it leaves.
  const std::vector<Case> cases = {
      {"onInitFailed", sdks::ChannelSdk::errorJson("down"), "sdk.OnInitFailed(down)", "title: onInitFailed, message: msg: down"},
      {"onSwitchAccountSuccess", sdks::ChannelSdk::userJson({"7", "eve", "tk"}, "ok"), "sdk.OnSwitchAccountSuccess()",
       "title: onSwitchAccountSuccess, message: uid: 7 ,username: eve, msg: ok"},
      {"onSucceed", "infos", "sdk.OnSucceed(infos)", "title: onSucceed, message: infos"},
      {"onFailed", "why", "sdk.OnFailed(why)", "title: onFailed, message: msg: why"},
      {"onPaySuccess", sdks::ChannelSdk::payJson(pay), "sdk.OnPaySuccess(o-1,cp-1,extra)",
       "title: onPaySuccess, message: orderId: o-1, cpOrderId: cp-1 ,extraParamextra"},
      {"onPayFailed", sdks::ChannelSdk::payJson(pay), "sdk.OnPayFailed(o-1,cp-1,extra)", "title: onPayFailed"},
      {"onPayCancel", sdks::ChannelSdk::payJson(pay), "sdk.OnPayCancel(o-1,cp-1,extra)", "title: onPayCancel"},
      {"onExitSuccess", "", "sdk.OnExitSuccess()", "title: onExitSuccess, message: "},
      {"onPrivaceAgree", "", "sdk.OnPrivaceAgree()", nullptr},
      {"onPrivaceRefuse", "", "sdk.OnPrivaceRefuse()", "title: onPrivaceRefuse, message: onPrivaceRefuse"},
      {"onLogoutSuccess", "", "sdk.OnLogoutSuccess()", "title: onLogoutSuccessFunc, message: False"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    // Both records are emptied for each row, so that nothing left by an earlier row can satisfy a
    // later one.
    clearCalls();
    log.clear();
    // Goes by object and method name instead of a C++ call, so that the reading of the argument is
    // tested too.
    ASSERT_TRUE(engine::EngineMessages::deliver("QuickSDKAPI", c.method, c.argument));
    EXPECT_EQ(calls(), c.call);
    if (c.logLine) {
      EXPECT_TRUE(log.contains(std::string("[QuickSDKAPI] ") + c.logLine));
    }
    EXPECT_FALSE(log.containsError(""));
  }
  EXPECT_FALSE(quick().IsLoggedIn());  // the logout came last
}

TEST_F(QuickSDKAPITest, HandlerTablesLackingAFunctionAreSkippedWithoutAnError) {
  // These two tables take the place of the full one from SetUp. With no function to record a call,
  // the wait below has to look at the wrapper's own state.
  run("sdk:DoSDKInit({}) sdk:LoginIn({})");
  ASSERT_TRUE(world.runUntil([&] { return quick().IsLoggedIn(); }, 20));
  quick().onPaySuccess({"o", "c", "e"});
  quick().onLogoutSuccess();
  // The flags tell whether something is missing. onLogoutSuccess stands for the general table,
  // onLogoutSuccessFunc for its function: an empty table gives False, then True. After Clear the
  // table itself is gone and the first flag turns True.
  EXPECT_TRUE(log.contains("[QuickSDKAPI] title: onLogoutSuccess, message: False"));
  EXPECT_TRUE(log.contains("[QuickSDKAPI] title: onLogoutSuccessFunc, message: True"));
  run("sdk:Clear()");
  quick().onLogoutSuccess();
  EXPECT_TRUE(log.contains("[QuickSDKAPI] title: onLogoutSuccess, message: True"));
  EXPECT_FALSE(log.containsError(""));
}

TEST_F(QuickSDKAPITest, AnErrorInOneHandlerIsLoggedAndTheNextStillRuns) {
  // Built by hand and not with handler, because its function has to raise an error. The login
  // table is served first, so a call in the general table shows that the error did not stop the
  // delivery.
  run("sdk:LoginIn({OnLoginSuccess = function() error('login screen broke') end})");
  // One call and not two, since the failing function records nothing.
  ASSERT_TRUE(waitForCalls(1));
  EXPECT_EQ(calls(), "sdk.OnLoginSuccess()");
  EXPECT_TRUE(log.containsError("[QuickSDKAPI] the Lua handler OnLoginSuccess failed:"));
  EXPECT_TRUE(log.containsError("login screen broke"));
}

TEST_F(QuickSDKAPITest, PayReadsTheOrderAndTheBasicRoleKeyByKeyAndReportsTheOutcome) {
  // The entries answer the payments in turn, first a cancel, then a success with an order id of
  // its own. The cancel gives no id, so the simulated channel's order-1 appears in the first
  // expected call.
  script(R"({"channel": {"pay": [{"result": "cancel"}, {"data": {"orderId": "SRV-9"}}]}})");
  // One flat table carries the order and the role together. cpOrderID and extrasParams return with
  // the outcome, as cp-77 and x=1, which lets the game match an answer to its order.
  const char* pay =
      "sdk:DoPay({goodsID = 'g1', goodsName = 'Gems', goodsDesc = '60 gems', quantifier = 'pack', "
      "extrasParams = 'x=1', count = 60, amount = 6, price = 5.5, callbackUrl = 'https://pay.example/cb', "
      "cpOrderID = 'cp-77', gameRoleID = 'r1', gameRoleLevel = 12, serverID = 's1', partyId = 'not read'})";
  run(pay);
  run(pay);
  ASSERT_TRUE(waitForCalls(2));
  EXPECT_EQ(calls(), "sdk.OnPayCancel(order-1,cp-77,x=1) sdk.OnPaySuccess(SRV-9,cp-77,x=1)");

  const auto paid = sdks::EventLog::instance().find("channel", "pay");
  // An ASSERT, because paid[0] is read next.
  ASSERT_EQ(paid.size(), 2u);
  const auto& e = paid[0];
  EXPECT_EQ(e.text("goodsID"), "g1");
  EXPECT_EQ(e.text("goodsName"), "Gems");
  EXPECT_EQ(e.text("quantifier"), "pack");
  // count is recorded as a whole number, amount and price as floating point, even though Lua gave
  // 6 for the amount. std::get throws if asked for the other type, so the types are checked along
  // with the values.
  EXPECT_EQ(std::get<int64_t>(*e.arg("count")), 60);
  EXPECT_DOUBLE_EQ(std::get<double>(*e.arg("amount")), 6);
  EXPECT_DOUBLE_EQ(std::get<double>(*e.arg("price")), 5.5);
  EXPECT_EQ(e.text("callbackUrl"), "https://pay.example/cb");
  EXPECT_EQ(e.text("cpOrderID"), "cp-77");
  // The prefix role. keeps the role's keys apart from the order's own in the one event.
  EXPECT_EQ(e.text("role.gameRoleID"), "r1");
  EXPECT_EQ(e.text("role.gameRoleLevel"), "12");  // a number where a text is expected reads as Lua writes it
  EXPECT_EQ(e.text("role.serverID"), "s1");
  EXPECT_EQ(e.arg("role.partyId"), nullptr);  // payments carry the basic nine role keys only
  EXPECT_TRUE(log.contains("[QuickSDKAPI] title: DoPay, message: "));
}

// An order sent with blanked fields would charge the player for something else: it is not sent, and the
// payment fails the way a refused one does, a frame later.
TEST_F(QuickSDKAPITest, AnOrderThatCannotBeReadIsNotSentAndThePaymentFails) {
  // order is Lua source pasted into the DoPay call, so a row can hold values such as functions and
  // 0/0. Each text in lines must appear among the logged errors.
  struct Case {
    const char* order;
    std::vector<std::string> lines;
    const char* failed;  // the general table's call
  };
  // The first row has five bad keys and expects five lines, so reading goes on after the first
  // error. Fields that could be read still reach the failure call: (,cp-1,x) has no order id, as
  // nothing was sent, but keeps the other two. The limits are checked one by one: 1.5 is not
  // whole, 1e300 exceeds the 32-bit float range of about 3.4e38, math.huge and -1/0 are infinite.
  // For 0/0 the line stops after "holds", because NaN prints differently between platforms.
  const std::vector<Case> cases = {
      {"{goodsID = {}, count = 'many', amount = 1.5, price = true, gameRoleName = function() end, "
       "cpOrderID = 'cp-1', extrasParams = 'x'}",
       {"[QuickSDKAPI.DoPay] key \"goodsID\" holds a table, not a text",
        "[QuickSDKAPI.DoPay] key \"count\" holds a text, not a number",
        "[QuickSDKAPI.DoPay] key \"amount\" holds 1.5, not a 32-bit whole number",
        "[QuickSDKAPI.DoPay] key \"price\" holds a boolean, not a number",
        "[QuickSDKAPI.DoPay] key \"gameRoleName\" holds a function, not a text"},
       "sdk.OnPayFailed(,cp-1,x)"},
      {"nil", {"[QuickSDKAPI.DoPay] no table was given"}, "sdk.OnPayFailed(,,)"},
      {"{price = 0/0, cpOrderID = 'cp-2'}", {"[QuickSDKAPI.DoPay] key \"price\" holds "}, "sdk.OnPayFailed(,cp-2,)"},
      {"{price = 1e300}", {"[QuickSDKAPI.DoPay] key \"price\" holds 1e+300, not a 32-bit number"},
       "sdk.OnPayFailed(,,)"},
      {"{amount = math.huge}", {"[QuickSDKAPI.DoPay] key \"amount\" holds inf"}, "sdk.OnPayFailed(,,)"},
      {"{gameRoleLevel = -1/0}", {"[QuickSDKAPI.DoPay] key \"gameRoleLevel\" holds -inf, not a finite number"},
       "sdk.OnPayFailed(,,)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    log.clear();
    clearCalls();
    run(std::string("sdk:DoPay(") + c.order + ")");
    EXPECT_EQ(calls(), "");  // never inside the call
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(calls(), c.failed);
    for (const auto& line : c.lines) EXPECT_TRUE(log.containsError(line)) << line;
    EXPECT_TRUE(log.containsError("[QuickSDKAPI.DoPay] the order cannot be read; it is not sent"));
  }
  // The event log is not emptied between the rows, so one check after the loop would find a
  // payment sent by any of them.
  EXPECT_TRUE(sdks::EventLog::instance().find("channel", "pay").empty());
  // Not a table at all is misuse at the Lua boundary: Lua gets the error.
  EXPECT_NE(text("local ok, err = pcall(sdk.DoPay, sdk, 5) return tostring(err)").find("table expected"),
            std::string::npos);
}

TEST_F(QuickSDKAPITest, RoleReportsNameValuesOfTheWrongTypeAndSendTheRestBlank) {
  // Removes the init recorded by SetUp, so that the role report becomes event 0 and the only name
  // in the list.
  sdks::EventLog::instance().clear();
  run("sdk:OnUpdateRoleInfo({gameRoleID = 'r1', gameRoleLevel = 0/0, gameRolePower = {}})");
  // Two of the three values are bad, yet the report goes out: a blank field costs no money here,
  // unlike in DoPay.
  ASSERT_EQ(eventNames(), "channel.updateRole");
  EXPECT_EQ(events()[0].text("gameRoleID"), "r1");
  EXPECT_EQ(events()[0].text("gameRoleLevel"), "");
  EXPECT_EQ(events()[0].text("gameRolePower"), "");
  EXPECT_TRUE(log.containsError("[QuickSDKAPI.OnUpdateRoleInfo] key \"gameRoleLevel\" holds "));
  EXPECT_TRUE(log.containsError("[QuickSDKAPI.OnUpdateRoleInfo] key \"gameRolePower\" holds a table, not a text"));
}

TEST_F(QuickSDKAPITest, EnterGameAsksForRealNameRegistrationBeforeReportingTheFullRole) {
  sdks::EventLog::instance().clear();
  run("sdk:OnEnterGame({gameRoleID = 'r1', gameRoleName = 'Ann', friendlist = 'b,c', partyRoleName = 'chief'}) "
      "sdk:OnCreatRole({gameRoleID = 'r2'}) sdk:OnUpdateRoleInfo({gameRoleLevel = '3'}) "
      "sdk:DoEnterYunKeFuCenter({gameRoleID = 'r3'})");
  // Four Lua calls give five events, because OnEnterGame makes two: callFunction with code 105,
  // then enterGame.
  EXPECT_EQ(eventNames(), "channel.callFunction channel.enterGame channel.createRole channel.updateRole "
                          "channel.enterYunKeFuCenter");
  EXPECT_EQ(std::get<int64_t>(*events()[0].arg("type")), 105);
  const auto& entered = events()[1];
  // The report carries 17 fields although the Lua table held four; keys that are absent are sent
  // as well. DoEnterYunKeFuCenter sends nine from a table with a single key.
  EXPECT_EQ(entered.args.size(), 17u);
  EXPECT_EQ(entered.text("gameRoleName"), "Ann");
  EXPECT_EQ(entered.text("friendlist"), "b,c");
  EXPECT_EQ(entered.text("partyRoleName"), "chief");
  EXPECT_EQ(events()[4].args.size(), 9u);
}

TEST_F(QuickSDKAPITest, FunctionsConfigurationAndFixedAnswers) {
  // A scenario key may name a call together with its argument. Just code 106 is scripted as
  // unsupported, so 105 keeps the default answer, and likewise region has a value while other has
  // none.
  script(R"({"channel": {"isFunctionSupported:106": {"result": "failure"},
                         "getConfigValue:region": {"data": {"value": "eu"}},
                         "callFunctionWithResult:112": {"data": {"value": "dev-9"}},
                         "channelType": {"data": {"value": 24}}}})");
  sdks::EventLog::instance().clear();
  EXPECT_EQ(text("return tostring(sdk:IsFuctionSupport(105)) .. tostring(sdk:IsFuctionSupport(106))"), "truefalse");
  EXPECT_TRUE(log.contains("[QuickSDKAPI] title: fuctionSupport, message: no"));
  // A key without a value gives an empty text and not nil, with which the .. would raise a Lua
  // error.
  EXPECT_EQ(text("return sdk:GetConfigValue('region') .. '|' .. sdk:GetConfigValue('other')"), "eu|");
  EXPECT_TRUE(log.contains("[QuickSDKAPI] title: onGetConfigValue, message: region: eu"));
  // 24 comes from the scenario and 16 is the wrapper's own login type. The avatar is nil and needs
  // tostring to be joined.
  EXPECT_EQ(text("return sdk:CallFunctionWithResult(112) .. ' ' .. sdk:GetChannelType() .. ' ' .. sdk:GetLoginType() "
                 ".. ' ' .. tostring(sdk:GetUserAvatar('x'))"),
            "dev-9 24 16 nil");
  EXPECT_TRUE(log.contains("[QuickSDKAPI] title: channelType, message: 24"));
  // Emptied again so that event 0 below belongs to ShowToolbar, the first of the calls.
  sdks::EventLog::instance().clear();
  run("sdk:ShowToolbar() sdk:HideToolbar() sdk:EnterBBS() sdk:EnterUserCenter() sdk:EnterCustomer() "
      "sdk:onGetGoodsInfos()");
  EXPECT_EQ(std::get<int64_t>(*events()[0].arg("place")), 5);
  std::string codes;
  // The codes are joined in the order they were recorded, so one comparison checks which functions
  // were called and in which order.
  for (const auto& e : sdks::EventLog::instance().find("channel", "callFunction"))
    codes += std::to_string(std::get<int64_t>(*e.arg("type"))) + " ";
  EXPECT_EQ(codes, "101 102 108 109 ");
  EXPECT_TRUE(log.contains("[QuickSDKAPI] title: onGetGoodsInfos, message: onGetGoodsInfos 方法已被调用"));
}

TEST_F(QuickSDKAPITest, MalformedChannelMessagesAreDroppedWithALogLine) {
  // Three ways to be malformed: no JSON at all, an array where an object is expected, and an
  // object whose uid is a number and which lacks the other fields.
  for (const char* argument : {"not json", "[1, 2]", R"({"uid": 5})"}) {
    SCOPED_TRACE(argument);
    log.clear();
    engine::EngineMessages::deliver("QuickSDKAPI", "onLoginSuccess", argument);
    EXPECT_TRUE(log.containsError("[sdks.ChannelListener] the channel's onLoginSuccess message"));
  }
  // A refused message must stop before it changes anything: no handler runs and no user counts as
  // logged in.
  EXPECT_EQ(calls(), "");
  EXPECT_FALSE(quick().IsLoggedIn());
}

TEST_F(QuickSDKAPITest, AnAnswerArrivingAfterTheLuaRunEndedIsDroppedWithALogLine) {
  // LoginIn returns before the answer exists, so restartLua disposes the environment that owns the
  // table while the login is still under way.
  run("sdk:LoginIn(handler('login', {'OnLoginSuccess'}))");
  restartLua();  // no GameSDK.Clear: the wrapper still holds the old run's tables
  // The wrapper itself still accepts the login; what is dropped is the call into Lua. Waiting on
  // calls() would be no use, as the new environment starts with an empty list.
  ASSERT_TRUE(world.runUntil([&] { return quick().IsLoggedIn(); }, 20));
  EXPECT_TRUE(log.contains("[QuickSDKAPI] OnLoginSuccess dropped: its handler table belongs to a Lua run that has ended"));
  EXPECT_FALSE(log.containsError(""));
}

}  // namespace
