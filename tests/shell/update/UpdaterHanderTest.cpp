/*
 * Tests the handler object that stands between the updater and Lua: questions, progress reports,
 * the speed figures and the members Lua can reach. The fixture's LuaUpdateRun creates the handler
 * in Lua, and hander() fetches that same object for the host, so a change on one side can be
 * checked on the other. Questions are coroutine-like steps that need a frame of the World to
 * advance, while reports reach Lua inside the call. The last test swaps gateways from Lua.
 */
#include "shell/update/UpdaterHander.h"

#include <gtest/gtest.h>

#include "UpdateFixture.h"
#include "platform/engine/Time.h"
#include "platform/engine_lua/EngineClasses.h"
#include "shell/update/StepTask.h"
#include "shell/update/XUpdater.h"
#include "shell/update/lua_update.h"

namespace updatetest {
namespace {

using shell::StepTask;
using shell::UpdaterHander;
using State = UpdaterHander::ComfirmState;

class UpdaterHanderTest : public ::testing::Test {
 protected:
  UpdaterHanderTest() { enginelua::describeEngineClasses(); }

  // Lua's handler object, as the host sees it.
  std::shared_ptr<UpdaterHander> hander() {
    return lua.env().getGlobal<std::shared_ptr<UpdaterHander>>("hander").value_or(nullptr);
  }
  // Passes the value through the Lua global `result`, which each call overwrites. An expression
  // that gives nil counts as false.
  bool luaTrue(const std::string& expression) {
    lua.lua("result = " + expression);
    return lua.env().getGlobal<bool>("result").value_or(false);
  }

  engine::testing::World world;
  testsupport::LogCapture log;
  LuaUpdateRun lua;
};

TEST_F(UpdaterHanderTest, WithoutALuaHandlerAQuestionIsAcceptedOneFrameLater) {
  UpdaterHander plain;
  int accepted = 0, refused = 0;
  StepTask ask(plain.HandleComfirm(State::DOWNLOAD_WITHOUT_WIFI, [&] { ++accepted; }, [&] { ++refused; }));
  // Nothing is answered inside the call itself; the acceptance arrives with the next frame.
  EXPECT_EQ(accepted, 0);
  world.step();
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(refused, 0);
  EXPECT_TRUE(ask.done());

  // A state without a name asks nothing and never answers.
  for (State unnamed : {State::NONE, State::UNKOWN}) {
    StepTask none(plain.HandleComfirm(unnamed, [&] { ++accepted; }, [&] { ++refused; }));
    EXPECT_TRUE(none.done());
    // The extra frames would expose a late answer. The counters are shared with the question
    // above, so accepted stays at 1.
    world.step(3);
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(refused, 0);
  }
}

TEST_F(UpdaterHanderTest, LuaAnswersThroughTheCallbacksItIsGiven) {
  // Must come before the question, or the recording handler would answer it at once.
  lua.holdQuestions();
  auto h = hander();
  ASSERT_TRUE(h);
  int accepted = 0, refused = 0;
  StepTask ask(h->HandleComfirm(State::RETRY_DOWNLOAD_FILE, [&] { ++accepted; }, [&] { ++refused; }));
  EXPECT_TRUE(lua.questions().empty());
  world.step();
  EXPECT_EQ(lua.questions(), std::vector<std::string>{"RETRY_DOWNLOAD_FILE"});
  EXPECT_EQ(accepted + refused, 0);  // the answer comes whenever Lua gives it

  // The second and third calls show the limit per callback: cancel() raises refused to 1,
  // cancel:Invoke() adds nothing, and ok() still counts because it is a callback of its own.
  lua.lua("pending[1].cancel(); pending[1].cancel:Invoke(); pending[1].ok()");
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(accepted, 1);  // each callback answers once at most; the driver takes the first answer
}

TEST_F(UpdaterHanderTest, ReportsStoreTheirFiguresBeforeTheStageIsAnnounced) {
  auto h = hander();
  ASSERT_TRUE(h);
  // The Lua handler reads progress and lastInfo from the object while it is being called, so the
  // recorded 0.25 proves they were stored first.
  h->HandleProgressUI(shell::UpdateStage::DownloadRes, 0.25f, "3.10M    120.0KB/S");
  auto reports = lua.reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].stage, shell::UpdateStage::DownloadRes);
  EXPECT_EQ(reports[0].progress, 0.25f);
  EXPECT_EQ(reports[0].info, "3.10M    120.0KB/S");

  h->totalByte = 1234;
  h->downloadSpeedFormat = "1.0MB/S";
  // Clear drops the two callbacks but keeps the figures. The report below therefore reaches nobody
  // and the count stays at 1.
  h->Clear();
  EXPECT_FALSE(h->onUpdateStageChanged);
  EXPECT_FALSE(h->onHandleComfirm);
  EXPECT_EQ(h->totalByte, 1234u);
  EXPECT_EQ(h->downloadSpeedFormat, "1.0MB/S");
  h->HandleProgressUI(shell::UpdateStage::Finish, 0, "");
  EXPECT_EQ(lua.reports().size(), 1u);
}

TEST_F(UpdaterHanderTest, EachFileRestartsTheSpeedMeasurementButKeepsTheSamples) {
  auto h = hander();
  h->averageList[3] = 2.5f;
  h->averageCount = 7;
  h->downloadSpeedFormat = "9.9MB/S";
  h->lastNodeProcess = 4;
  // Lets frames pass, so that lastNodeTime has a later clock reading to be compared with.
  world.step(30);
  h->InitFileDownloadInfo();
  EXPECT_EQ(h->averageCount, 0);
  EXPECT_EQ(h->downloadSpeedFormat, "");
  EXPECT_EQ(h->lastNodeProcess, 0.0f);
  EXPECT_FLOAT_EQ(h->lastNodeTime, static_cast<float>(engine::Time::realtimeSinceStartup()));
  EXPECT_FLOAT_EQ(h->timeThreshold, 0.1f);
  EXPECT_EQ(h->averageList[3], 2.5f);

  // The ring average counts every slot, zeros included.
  std::array<float, 10> ring{};
  EXPECT_FLOAT_EQ(shell::XUpdater::_CalDownloadAverage(0, 10, ring, 5.0f), 0.5f);
  // The index wraps: 11 % 10 is slot 1. With the 5 already in slot 0 the sum is 8, and 8 / 10
  // slots gives 0.8.
  EXPECT_FLOAT_EQ(shell::XUpdater::_CalDownloadAverage(11, 10, ring, 3.0f), 0.8f);
  EXPECT_EQ(ring[1], 3.0f);
}

TEST_F(UpdaterHanderTest, LuaSeesEveryMemberAndTheEnumerations) {
  // Lua counts from 1, so index 10 is the last of the ten slots.
  EXPECT_TRUE(luaTrue("hander.lastInfo == '' and hander.progress == 0 and hander.totalByte == 0 and "
                      "hander.forceUpdateURL == '' and #hander.averageList == 10 and hander.averageList[10] == 0"));
  EXPECT_TRUE(luaTrue("hander.MAX_AVERAGE_COUNT == 10 and CS.UpdaterHander.MAX_AVERAGE_COUNT == 10"));
  lua.lua("hander.totalByte = 2048; hander.lastInfo = 'x'; hander.timeThreshold = 0.5");
  EXPECT_EQ(hander()->totalByte, 2048u);
  EXPECT_EQ(hander()->lastInfo, "x");
  // The list can't be replaced as a whole from Lua; the assignment raises an error, which pcall
  // turns into false.
  EXPECT_TRUE(luaTrue("not pcall(function() hander.averageList = {} end)"));
  EXPECT_TRUE(luaTrue("CS.UpdaterHander.ComfirmState.RETRY_DOWNLOAD_FILE == 1 and "
                      "CS.UpdaterHander.ComfirmState.UNKOWN == 4 and "
                      "CS.XUpdater.UpdateStage.LagNet == 12 and CS.XUpdater.UpdateStage.ServerMaintantence == 14 and "
                      "CS.XUpdater.MAX_RETRY_ENTRY_COUNT == 3"));
  EXPECT_TRUE(luaTrue("CS.XUpdater.IsModDownloaded('anything')"));  // no current checklist
}

TEST_F(UpdaterHanderTest, LuaCanMakeAndReplaceTheGateway) {
  ContentServer server;
  // This gateway's reply is Lua source that returns a table, so it can carry functions as well as
  // values.
  server.http().route("/version.gw", testsupport::Route::ok(
                                         "return {resVersion = 4, hotfix = function() return 'patched' end}"));
  lua.lua(R"(
    gw = CS.LuaGatewayAdapter()
    CS.XUpdater.gateway = gw
    task = CS.XUpdater.gateway:MakeRequest(5)
  )");
  ASSERT_TRUE(stepUntil(world, [&] { return luaTrue("task.isDone"); }));
  EXPECT_TRUE(luaTrue("gw:Success() and gw.resVersion == 4 and gw.hotfix() == 'patched' and "
                      "CS.XUpdater.gateway == gw and gw.resDownloadRedirectUrl == nil"));
  // A Lua gateway without the key raises to Lua.
  EXPECT_TRUE(luaTrue("not pcall(function() return gw.maintenanceTimeStamp end)"));
  // A missing string gives nil even though a default was passed, unlike GetIntParam of the JSON
  // gateway below, which returns its default 7.
  EXPECT_TRUE(luaTrue("gw:GetStringParam('missing', 'x') == nil and not gw:ContainsKey('missing')"));

  lua.lua("json = CS.JsonGatewayAdapter(); CS.XUpdater.gateway = json");
  // No request was made yet, so these are the values of an adapter without a document.
  EXPECT_TRUE(luaTrue("not json:Success() and json.minAppVersion == '0.0.0' and json:GetIntParam('resVersion', 7) == 7"));
}

}  // namespace
}  // namespace updatetest
