/*
 * Runs the updater end to end against a loopback content server and throw-away storage, and checks
 * what a Lua handler was told, what the log says and what is left on disk. A test first ships,
 * installs and publishes checklists and files, then sets the gateway document, begins a run and
 * steps frames until a final stage is reported. Reports, questions and handler fields come back
 * out of the Lua environment, while server routes stand in for broken, slow or resumed transfers.
 * Tables of cases share one server, one log and one storage folder, so they clear what would carry
 * over and use a new Lua run per case. The updater's settings and the current checklist are
 * static, and the fixture sets them again before every test.
 */
#include "shell/update/XUpdater.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "UpdateFixture.h"
#include "platform/engine/Application.h"
#include "platform/engine/Files.h"
#include "platform/luavm/Table.h"
#include "shell/assets/XLoader.h"
#include "shell/core/Defines.h"
#include "shell/core/GamePrefs.h"
#include "shell/core/MyAppInfo.h"
#include "shell/kit/PhoneKit.h"

namespace updatetest {
namespace {

namespace fs = std::filesystem;
using shell::GamePrefs;
using shell::XUpdater;
using testsupport::Route;
using Location = XChecklist::Location;

// Preference that names the application version an installed checklist was written for, as one
// integer. Version 1.2.3 is 1 * 1000000 + 2 * 1000 + 3 = 1002003.
constexpr const char* kPrefKey = XUpdater::externalCheckListDependAppVersionPrefKey;

// Asked for anew on every call, because the tests delete and rebuild the persistent folder between
// cases.
std::string installedPath() { return engine::files::join(shell::Defines::PersistentDataPath(), "checklist"); }

// Parses the checklist from disk each time, so a test sees what was really saved and not the copy
// the asset loader holds in memory. Returns null when no checklist is installed.
std::shared_ptr<XChecklist> installedChecklist() {
  if (!fs::exists(installedPath())) return nullptr;
  return XChecklist::CreateFromData(readFile(installedPath()));
}

// The stages that end a run. A run that was stopped reports none of them, which the stop test
// relies on.
bool isFinal(UpdateStage stage) {
  return stage == UpdateStage::Finish || stage == UpdateStage::LagNet || stage == UpdateStage::DownloadApk ||
         stage == UpdateStage::ServerMaintantence;
}

// GoogleTest builds a new fixture for each test, so the server, the log and the Lua run start
// empty every time. Only static state outlives a test, and SetUp resets it.
class XUpdaterTest : public ::testing::Test {
 protected:
  // Runs after the members below are constructed and before the test body. A test may therefore
  // change a static updater setting without putting it back.
  void SetUp() override {
    engine::Application::setVersion("1.2.3");
    engine::Application::setPlatform(engine::RuntimePlatform::Android);
    GamePrefs::reset();
    shell::PhoneKit::udid = "device-1";
    shell::XLoader::CurrentCheckList.reset();
    // One second without data fails a transfer. The stalling replies in the tests must hold still
    // for longer than this, or they would not count as a stall.
    XUpdater::transferStallTimeout = 1;
    // Keeps the waits between attempts negligible. The back-off test sets its own values.
    XUpdater::retryBackoffSeconds = 0.01f;
    // Zero lets the deliberately slow replies through. Only the test for the minimum speed raises
    // it.
    XUpdater::minimumTransferSpeed = 0;
    XUpdater::maxConcurrentDownloads = 8;
  }

  // Shipped at version 1 with `shipped`, the server at version 2 with `published`.
  void content(const std::vector<Content>& shipped, const std::vector<Content>& published,
               const std::string& gatewayMembers = "") {
    // The server's version 2 must match the gateway's version 2: a server checklist whose version
    // differs from the announced one is refused. Version 1 in the package is what makes the run
    // see an update at all.
    shipChecklist(1, shipped);
    server.publish(2, published);
    server.gateway(gatewayJson(2, gatewayMembers));
  }

  // Uses EXPECT and not ASSERT, because ASSERT can only be used in functions that return nothing.
  // A run that never reaches a final stage comes back as None, so the caller's comparison fails as
  // well.
  UpdateStage runUpdate() {
    run.beginUpdate();
    EXPECT_TRUE(run.runToEnd(world));
    return run.finalStage().value_or(UpdateStage::None);
  }

  // Exactly one final report, and it is the last one.
  void expectSingleFinal() {
    // The check for an empty list protects back() below. An ASSERT here leaves only this helper,
    // not the test that called it.
    auto stages = run.stages();
    ASSERT_FALSE(stages.empty());
    EXPECT_TRUE(isFinal(stages.back()));
    EXPECT_EQ(std::count_if(stages.begin(), stages.end(), isFinal), 1);
  }

  // Members are destroyed in reverse order, so the Lua run goes first, while the server and the
  // world it used still exist.
  engine::testing::World world;
  testsupport::LogCapture log;
  ContentServer server;
  LuaUpdateRun run;
};

// Walks the reports with one index through the whole sequence: LocalVersion, FetchChecklist from
// 0.5 to 1, DownloadRes from 0 to 1, a closing DownloadRes and Finish. The disk and the log are
// checked afterwards.
TEST_F(XUpdaterTest, SuccessfulUpdateReportsEveryStageInOrderAndInstallsTheNewContent) {
  const std::vector<Content> v2 = {Content::script("main", randomBytes(3000, 1)),
                                   Content::script("ui", randomBytes(5000, 2)),
                                   Content::bundle("hero", randomBytes(300000, 3))};
  // Every file of version 2 needs fetching: "main" and "hero" have other bytes than the shipped
  // ones, and "ui" is not shipped at all. That gives the download count of 3 looked for in the
  // log.
  content({Content::script("main", "old"), Content::bundle("hero", "old hero")}, v2);
  ASSERT_EQ(runUpdate(), UpdateStage::Finish);

  const auto reports = run.reports();
  // 308000 bytes, which the reports show as 308000 / 1048576 = "0.29M".
  const uint32_t total = 3000 + 5000 + 300000;
  size_t i = 0;
  // Stops the test here when the list is too short for the indexed reads that follow.
  ASSERT_GE(reports.size(), 7u);
  EXPECT_EQ(reports[i].stage, UpdateStage::LocalVersion);
  EXPECT_EQ(reports[i++].progress, 0.0f);
  EXPECT_EQ(reports[i].stage, UpdateStage::FetchChecklist);
  EXPECT_EQ(reports[i++].progress, 0.5f);
  // Starts at the figure of the report just read, so reaching 1 below takes at least one more
  // FetchChecklist report.
  float last = 0.5f;
  for (; reports[i].stage == UpdateStage::FetchChecklist; ++i) {
    EXPECT_GE(reports[i].progress, last);
    last = reports[i].progress;
  }
  EXPECT_EQ(last, 1.0f);
  EXPECT_EQ(reports[i].stage, UpdateStage::DownloadRes);
  EXPECT_EQ(reports[i].progress, 0.0f);
  EXPECT_EQ(reports[i].info, fmt::format("{0:.2f}M", total / 1048576.0));
  EXPECT_EQ(reports[i++].total, total);

  // Rising fractions while the files arrive; one report after each file, ending in a space.
  size_t afterFile = 0;
  last = 0;
  // Leaves the last two reports out: the closing DownloadRes and Finish are checked on their own
  // after the loop.
  for (; i + 2 < reports.size(); ++i) {
    ASSERT_EQ(reports[i].stage, UpdateStage::DownloadRes);
    EXPECT_GE(reports[i].progress, last);
    EXPECT_TRUE(reports[i].info.starts_with(fmt::format("{0:.2f}M    ", total / 1048576.0))) << reports[i].info;
    if (reports[i].info.ends_with(" ")) ++afterFile;
    last = reports[i].progress;
  }
  EXPECT_EQ(afterFile, 3u);
  EXPECT_EQ(last, 1.0f);
  EXPECT_EQ(reports[i].stage, UpdateStage::DownloadRes);
  EXPECT_EQ(reports[i++].progress, 1.0f);
  EXPECT_EQ(reports[i].stage, UpdateStage::Finish);
  // Finish starts again at 0. The progress belongs to the stage reported, not to the run as a
  // whole.
  EXPECT_EQ(reports[i].progress, 0.0f);

  auto installed = installedChecklist();
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->Version(), 2);
  for (const auto& file : v2) {
    EXPECT_EQ(readFile(file.persistentPath()), file.bytes) << file.name;
    // Scripts and bundles are looked up separately and come back as different record types. Both
    // are cast to their common base so that the conditional has a single type.
    auto record = file.isScript ? std::static_pointer_cast<XChecklist::File>(installed->GetScript(file.name))
                              : std::static_pointer_cast<XChecklist::File>(installed->GetPack(file.name));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->location, Location::Data);
  }
  // Written together with the new checklist. Without the matching number the next run would not
  // trust the installed checklist and would fall back to the shipped one.
  EXPECT_EQ(GamePrefs::GetInt(kPrefKey, 0), 1002003);
  EXPECT_TRUE(log.contains("[XUpdater._DownloadResourceList] Need download count = 3"));
  EXPECT_TRUE(log.contains("[XUpdater._DownloadResourceFile] : hero download done."));
  EXPECT_TRUE(log.contains("checklistUrl = " + server.http().url("/android2/checklist.2")));
  // A download collects its bytes under the final name plus ".temp", and nothing of it may stay
  // behind once the file is in place.
  EXPECT_FALSE(fs::exists(v2[0].persistentPath() + ".temp"));
}

// With version 2 both shipped and announced there is nothing to update, so the run goes from
// LocalVersion straight to Finish and installs no checklist. None is published here, as it must
// not be asked for.
TEST_F(XUpdaterTest, EqualVersionsFinishWithoutFetchingTheServerChecklist) {
  shipChecklist(2, {Content::script("main", "x")});
  server.gateway(gatewayJson(2));
  ASSERT_EQ(runUpdate(), UpdateStage::Finish);
  EXPECT_EQ(run.stages(), (std::vector<UpdateStage>{UpdateStage::LocalVersion, UpdateStage::Finish}));
  EXPECT_EQ(server.http().requestCount("/android2/checklist.2"), 0u);
  EXPECT_FALSE(fs::exists(installedPath()));
}

TEST_F(XUpdaterTest, OldApplicationIsSentToTheStore) {
  struct Case {
    std::string members;
    std::string expectedUrlStart;
  };
  // Versions are compared number by number: 1.2.10 is newer than the running 1.2.3, although as
  // text it would sort before it. The second case has no store address and falls back to the
  // package download link.
  const std::vector<Case> cases = {
      {"\"minAppVersion\": \"1.2.10\", \"storeUrl\": \"https://store.example/app\"", "https://store.example/app"},
      {"\"minAppVersion\": \"1.2.10\"", shell::MyAppInfo::packageDownloadLink() + "?r="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.members);
    // A run's records pile up in its Lua environment, so comparing the full stage list needs a new
    // one per case.
    LuaUpdateRun fresh;
    shipChecklist(1, {});
    // Resource version 5 is also newer than the shipped 1, yet the stage list below has no
    // FetchChecklist: the application's own version is settled first.
    server.gateway(gatewayJson(5, c.members));
    fresh.beginUpdate();
    ASSERT_TRUE(fresh.runToEnd(world));
    EXPECT_EQ(fresh.stages(), (std::vector<UpdateStage>{UpdateStage::LocalVersion, UpdateStage::DownloadApk}));
    EXPECT_EQ(fresh.reports().back().progress, 1.0f);
    // Copies the handler's field into a Lua global, which is what getGlobal can read.
    fresh.lua("url = hander.forceUpdateURL");
    auto url = fresh.env().getGlobal<std::string>("url");
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->starts_with(c.expectedUrlStart)) << *url;
  }
}

TEST_F(XUpdaterTest, MaintenanceStopsEveryDeviceButTheExcludedOnes) {
  struct Case {
    std::string members;
    UpdateStage expected;
  };
  // The device is "device-1", set in SetUp, so a list that holds only "other" does not let it
  // through. 17000000000 is above the 32-bit limit of 4294967296 and is ignored, as is a time
  // given in quotes.
  const std::vector<Case> cases = {
      {"\"maintenanceTimeStamp\": 1700000000", UpdateStage::ServerMaintantence},
      {"\"maintenanceTimeStamp\": 1700000000, \"maintenanceExcludeUDIDS\": [\"other\"]", UpdateStage::ServerMaintantence},
      {"\"maintenanceTimeStamp\": 1700000000, \"maintenanceExcludeUDIDS\": [\"other\", \"device-1\"]", UpdateStage::Finish},
      {"\"maintenanceTimeStamp\": \"1700000000\"", UpdateStage::Finish},  // not an integer: no maintenance
      {"\"maintenanceTimeStamp\": 17000000000", UpdateStage::Finish},    // beyond 32 bits: no maintenance
  };
  shipChecklist(1, {});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.members);
    LuaUpdateRun fresh;
    // The announced version equals the shipped one, so a run that maintenance does not stop has
    // nothing to fetch and ends in Finish.
    server.gateway(gatewayJson(1, c.members));
    fresh.beginUpdate();
    ASSERT_TRUE(fresh.runToEnd(world));
    EXPECT_EQ(fresh.stages(), (std::vector<UpdateStage>{UpdateStage::LocalVersion, c.expected}));
  }
}

TEST_F(XUpdaterTest, LargeDownloadsAwayFromWifiAreAskedAbout) {
  struct Case {
    const char* name;
    size_t bytes;
    engine::NetworkReachability network;
    std::string members;
    std::vector<std::string> questions;
  };
  const auto mobile = engine::NetworkReachability::ReachableViaCarrierDataNetwork;
  const auto lan = engine::NetworkReachability::ReachableViaLocalAreaNetwork;
  // 20971520 bytes are exactly 20 * 1048576 and pass without a question; 21495808 are 20.5 *
  // 1048576 and are asked about unless the device is on a local network. Being offline counts like
  // mobile data. The "isAduitVersion" member brings a different question, even for 1000 bytes on
  // wifi.
  const std::vector<Case> cases = {
      {"20.5 MB on mobile", 21495808, mobile, "", {"DOWNLOAD_WITHOUT_WIFI"}},
      {"20.5 MB offline", 21495808, engine::NetworkReachability::NotReachable, "", {"DOWNLOAD_WITHOUT_WIFI"}},
      {"20 MB on mobile", 20971520, mobile, "", {}},
      {"20.5 MB on wifi", 21495808, lan, "", {}},
      {"review build", 1000, lan, "\"isAduitVersion\": 1", {"UPDATE_DOWNLOAD_CONFIRM"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case installed version 2. Left in place, it would equal the announced version
    // and this case would download nothing.
    fs::remove_all(shell::Defines::PersistentDataPath());
    fs::create_directories(shell::Defines::PersistentDataPath());
    engine::Application::setInternetReachability(c.network);
    content({}, {Content::bundle("big", randomBytes(c.bytes, 7))}, c.members);
    LuaUpdateRun fresh;
    // No answers are scripted, so each question is accepted and every case goes on to Finish.
    fresh.beginUpdate();
    ASSERT_TRUE(fresh.runToEnd(world));
    EXPECT_EQ(fresh.questions(), c.questions);
    EXPECT_EQ(fresh.finalStage(), UpdateStage::Finish);
  }
}

// The records keep their 32-bit sizes; what a run adds up is 64-bit, so an update past 4 GiB is not
// taken for a small one and fetched over mobile data without the question.
TEST_F(XUpdaterTest, TheSizesOfARunAddUpPastFourGigabytes) {
  engine::Application::setInternetReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
  shipChecklist(1, {});
  auto config = makeConfig(2, {Content::bundle("a", "x"), Content::bundle("b", "y")});
  // Each size still fits in 32 bits, but the sum is 2^32 + 2^21. A 32-bit total would wrap to 2
  // MiB, far under the size that is asked about.
  for (auto& bundle : config.bundles) bundle->size = (1u << 31) + (1u << 20);  // 2 GiB and 1 MiB each
  // The checklist is written by hand to keep the altered sizes. The two bundles are not put on the
  // server, since the run is refused before it would fetch them.
  writeFile(server.folder() + ContentServer::platformPath("checklist.2"), config.ToJson(false));
  server.gateway(gatewayJson(2));
  run.answers({false});
  ASSERT_EQ(runUpdate(), UpdateStage::LagNet);
  const uint64_t total = (uint64_t{1} << 32) + (2u << 20);
  const auto reports = run.reports();
  const auto totals = std::find_if(reports.begin(), reports.end(), [](const Report& r) { return r.stage == UpdateStage::DownloadRes; });
  ASSERT_NE(totals, reports.end());
  EXPECT_EQ(totals->total, total);
  // 4096 MiB + 2 MiB = 4098. The log line below gives the same total in KiB: 4098 * 1024 =
  // 4196352.
  EXPECT_EQ(totals->info, "4098.00M");
  EXPECT_EQ(run.questions(), std::vector<std::string>{"DOWNLOAD_WITHOUT_WIFI"});
  EXPECT_TRUE(log.contains("total(4196352KB)"));
}

TEST_F(XUpdaterTest, RefusingTheSizeQuestionEndsWithLagNetAndChangesNothing) {
  engine::Application::setInternetReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
  installChecklist(1, {Content::script("main", "old")});
  content({}, {Content::script("main", "new"), Content::bundle("big", randomBytes(21495808, 8))});
  // Taken after the old checklist and script are in place and before the run. The comparison at
  // the end thus covers added, changed and removed files, and shows that the small script was not
  // fetched ahead of the answer either.
  const auto before = snapshot(shell::Defines::PersistentDataPath());
  run.answers({false});
  ASSERT_EQ(runUpdate(), UpdateStage::LagNet);
  expectSingleFinal();
  EXPECT_EQ(run.questions(), std::vector<std::string>{"DOWNLOAD_WITHOUT_WIFI"});
  EXPECT_EQ(snapshot(shell::Defines::PersistentDataPath()), before);
  EXPECT_EQ(server.http().requestCount(ContentServer::platformPath(Content::bundle("big", "").serverPath())), 0u);
}

// The file fails its checksum a number of times before it arrives whole.
TEST_F(XUpdaterTest, ChecksumFailuresAreRetriedAndTheThirdInARowAsksThePlayer) {
  struct Case {
    int failures;
    std::vector<bool> answers;
    std::vector<std::string> questions;
    UpdateStage expected;
  };
  // Two bad copies are retried silently and the third attempt succeeds. A third bad copy in a row
  // raises the question: accepting brings a fourth attempt, which arrives whole, and refusing ends
  // the run in LagNet.
  const std::vector<Case> cases = {
      {2, {}, {}, UpdateStage::Finish},
      {3, {true}, {"RETRY_DOWNLOAD_FILE"}, UpdateStage::Finish},
      {3, {false}, {"RETRY_DOWNLOAD_FILE"}, UpdateStage::LagNet},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failures);
    fs::remove_all(shell::Defines::PersistentDataPath());
    installChecklist(1, {Content::script("main", "old")});
    const Content file = Content::script("main", randomBytes(20000, 9));
    content({}, {file});
    // Held by shared pointer because the route handler copies what it captures and cannot change a
    // plain copy. The test and the handler have to see the same count.
    auto attempts = std::make_shared<int>(0);
    server.http().route(ContentServer::platformPath(file.serverPath()), [=](const testsupport::ReceivedRequest&) {
      std::string bytes = file.bytes;
      // Flips bits of one byte and keeps the length at 20000, so only the checksum can tell that
      // the file is damaged.
      if ((*attempts)++ < c.failures) bytes[100] ^= 0x5a;
      return Route::file(bytes);
    });
    const auto before = snapshot(shell::Defines::PersistentDataPath());

    LuaUpdateRun fresh;
    // Wraps the handler's question callback to note which file it was about at the moment of
    // asking, then passes the call on to the original, which records the question and gives the
    // scripted answer.
    fresh.lua("hander.onHandleComfirm = (function(ask) return function(state, ok, cancel)"
              " askedAbout = hander.lastInfo; ask(state, ok, cancel) end end)(hander.onHandleComfirm)");
    fresh.answers(c.answers);
    fresh.beginUpdate();
    ASSERT_TRUE(fresh.runToEnd(world));
    EXPECT_EQ(fresh.questions(), c.questions);
    EXPECT_EQ(fresh.finalStage(), c.expected);
    // An exact count, which works only because the log is cleared at the end of every case.
    EXPECT_EQ(log.count("[XUpdater._DownloadResourceFile] : main checksum error"), static_cast<size_t>(c.failures));
    if (!c.questions.empty()) {
      EXPECT_EQ(fresh.env().getGlobal<std::string>("askedAbout"), "main");
    }
    if (c.expected == UpdateStage::Finish) {
      EXPECT_TRUE(readFile(file.persistentPath()) == file.bytes);
    } else {
      // After a refusal the folder equals the snapshot, so no damaged or partial file stays behind
      // and the old script and checklist are untouched.
      EXPECT_EQ(snapshot(shell::Defines::PersistentDataPath()), before);
    }
    log.clear();
  }
}

// Each content file misbehaves on its first attempt and arrives on the second.
TEST_F(XUpdaterTest, MisbehavingTransfersFailTheAttemptAndNeverReachTheDisk) {
  struct Case {
    const char* name;
    std::function<Route(const std::string& body)> firstReply;
  };
  // The file has 30000 bytes. The truncated reply announces all of them and sends 5000, the
  // stalled one stops after 4000, and the last sends 11 bytes more than the checklist lists. Each
  // must fail that attempt alone.
  const std::vector<Case> cases = {
      {"error status", [](const std::string&) { return Route::error(503, "busy"); }},
      {"truncated", [](const std::string& body) { return Route::truncated(body.substr(0, 5000), body.size()); }},
      {"stalled", [](const std::string& body) { return Route::stalling(body, 4000, 5); }},
      {"longer than listed", [](const std::string& body) { return Route::file(body + "extra bytes"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(shell::Defines::PersistentDataPath());
    const Content file = Content::bundle("level", randomBytes(30000, 11));
    content({}, {file});
    auto attempts = std::make_shared<int>(0);
    server.http().route(ContentServer::platformPath(file.serverPath()), [=](const testsupport::ReceivedRequest&) {
      return (*attempts)++ == 0 ? c.firstReply(file.bytes) : Route::file(file.bytes);
    });
    LuaUpdateRun fresh;
    fresh.beginUpdate();
    ASSERT_TRUE(fresh.runToEnd(world));
    EXPECT_EQ(fresh.finalStage(), UpdateStage::Finish);
    EXPECT_TRUE(fresh.questions().empty());
    // One failed attempt and one good one. A single failure is retried without asking the player,
    // so the question list stays empty.
    EXPECT_EQ(*attempts, 2);
    EXPECT_EQ(log.count("[XUpdater._DownloadResourceFile] : level download failed, reason :"), 1u);
    EXPECT_TRUE(readFile(file.persistentPath()) == file.bytes);
    log.clear();
  }
}

// Each case starts from a server that would serve a good update and breaks one thing. The run must
// end in LagNet, name its reason in the log and install neither the checklist nor the script.
TEST_F(XUpdaterTest, GatewayAndChecklistFailuresEndWithLagNetAndLeaveNoChecklist) {
  struct Case {
    const char* name;
    std::function<void(ContentServer&)> breakIt;
    std::string logLine;
    std::string reason;  // what the warning line at LagNet names
    float progress = 1;  // as a failed connection; a failure of the shell's own says how far the run came
  };
  const std::string checklist = "/android2/checklist.2";
  // A gateway or checklist that cannot be fetched or read is reported with progress 1. The
  // unreadable minAppVersion is reported with 0, because the run stops before the server checklist
  // is due.
  const std::vector<Case> cases = {
      {"gateway status", [](ContentServer& s) { s.http().route("/brightmoor_entrance.json", Route::error(500)); },
       "JsonGatewayAdapter.MakeRequest failed. ", "the gateway file could not be fetched, read or trusted from http://"},
      {"gateway not JSON", [](ContentServer& s) { s.gateway("<html>maintenance</html>"); },
       "JsonGatewayAdapter.MakeRequest Exception : ", "the gateway file could not be fetched"},
      {"gateway without a section", [](ContentServer& s) { s.gateway("{\"iOS\": {\"resVersion\": 2}}"); },
       "JsonGatewayAdapter.MakeRequest Exception : ", "the gateway file could not be fetched"},
      {"checklist missing", [&](ContentServer& s) { s.http().route(checklist, Route::error(404)); },
       "XUpdater._UpdateResource: fetch Checklist failed. ", "the server checklist could not be fetched: "},
      {"checklist not JSON", [&](ContentServer& s) { s.http().route(checklist, Route::ok("{\"version\": ")); },
       "XUpdater._UpdateResource: parse checklist failed. ", "the server checklist could not be read: "},
      {"checklist with an unsafe name",
       [&](ContentServer& s) {
         // The name would lead out of the folder that files are stored in. The whole checklist is
         // refused at parsing, not just this record.
         s.http().route(checklist, Route::ok("{\"version\":2,\"bundles\":[],\"scripts\":[{\"name\":\"../evil\","
                                             "\"checksum\":1,\"location\":1,\"size\":3}]}"));
       },
       "XUpdater._UpdateResource: parse checklist failed. ", "the server checklist could not be read: "},
      {"unreadable minAppVersion", [](ContentServer& s) { s.gateway(gatewayJson(2, "\"minAppVersion\": \"one.two\"")); },
       "[XUpdater._DoUpdate]", "the gateway's minAppVersion is not a version", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server for each case, because a broken route would stay in force for the next one.
    // While it lives, the gateway address points at it and not at the fixture's server.
    ContentServer fresh;
    shipChecklist(1, {});
    fresh.publish(2, {Content::script("main", "new")});
    fresh.gateway(gatewayJson(2));
    // Has to come after publish() and gateway(), since it replaces what they set up.
    c.breakIt(fresh);
    LuaUpdateRun update;
    update.beginUpdate();
    ASSERT_TRUE(update.runToEnd(world));
    EXPECT_EQ(update.finalStage(), UpdateStage::LagNet);
    EXPECT_EQ(update.reports().back().progress, c.progress);
    EXPECT_TRUE(log.contains(c.logLine)) << c.logLine;
    EXPECT_TRUE(log.contains("[XUpdater] the run ends in LagNet: " + c.reason)) << c.reason;
    EXPECT_FALSE(fs::exists(installedPath()));
    EXPECT_FALSE(fs::exists(Content::script("main", "new").persistentPath()));
    log.clear();
  }
}

TEST_F(XUpdaterTest, FilesAlreadyPresentAreSkippedAndTheChecklistIsStillReplaced) {
  const Content main = Content::script("main", "new main");
  const Content hero = Content::bundle("hero", "new hero");
  content({Content::script("main", "old")}, {main, hero});
  // The stored name carries the checksum, so a file at this path belongs to the new version and
  // cannot be mistaken for the shipped "old" one.
  writeFile(main.persistentPath(), main.bytes);
  writeFile(hero.persistentPath(), hero.bytes);
  ASSERT_EQ(runUpdate(), UpdateStage::Finish);

  auto stages = run.stages();
  EXPECT_EQ(std::count(stages.begin(), stages.end(), UpdateStage::DownloadRes), 1);  // the closing report only
  // The last report is Finish, so the one at size - 2 is the closing DownloadRes.
  EXPECT_EQ(run.reports()[stages.size() - 2].progress, 1.0f);
  EXPECT_EQ(server.http().requestCount(ContentServer::platformPath(main.serverPath())), 0u);
  EXPECT_TRUE(log.contains("[XUpdater._DownloadResourceList] File have exit:" + main.persistentPath()));
  EXPECT_TRUE(log.contains("[XUpdater._DownloadResourceList] Diff count = 0"));
  auto installed = installedChecklist();
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->Version(), 2);
  // A file that was found on disk is marked as being in persistent storage, just like a downloaded
  // one. Otherwise the loader would be pointed at the wrong place.
  EXPECT_EQ(installed->GetScript("main")->location, Location::Data);
  EXPECT_EQ(installed->GetPack("hero")->location, Location::Data);
}

// Covers both halves of a Mod bundle's life: the update lists it without fetching it, and a later
// request downloads it and saves the checklist with its new location.
TEST_F(XUpdaterTest, ModBundlesWaitAsUndownloadUntilTheyAreAskedFor) {
  const Content mod = Content::bundle("dlc", randomBytes(40000, 12), XChecklist::BundleType::Mod);
  const Content base = Content::bundle("base", randomBytes(1000, 13));
  const Content present = Content::bundle("extra", randomBytes(500, 14), XChecklist::BundleType::Mod);
  content({}, {base, mod, present});
  ASSERT_EQ(runUpdate(), UpdateStage::Finish);
  EXPECT_EQ(server.http().requestCount(ContentServer::platformPath(mod.serverPath())), 0u);

  // The asset loader reopens the installed checklist.
  shell::XLoader::CurrentCheckList = installedChecklist();
  // IsModDownloaded and the mod download work from the loader's current checklist, which SetUp
  // cleared, so the installed one is put there first.
  ASSERT_TRUE(shell::XLoader::CurrentCheckList);
  EXPECT_EQ(shell::XLoader::CurrentCheckList->GetPack("dlc")->location, Location::Undownload);
  EXPECT_FALSE(XUpdater::IsModDownloaded("dlc"));
  EXPECT_TRUE(XUpdater::IsModDownloaded("base"));
  // A name the checklist does not know counts as downloaded, so a caller does not wait for
  // something that can never arrive. It is logged as an error.
  EXPECT_TRUE(XUpdater::IsModDownloaded("nowhere"));
  EXPECT_TRUE(log.containsError("check bundle not in manifest :nowhere"));

  // One of the two is already on disk: it is marked, the other fetched.
  writeFile(present.persistentPath(), present.bytes);
  LuaUpdateRun mods;
  mods.beginDownloadMods({"dlc", "extra", "base", "nowhere"});
  ASSERT_TRUE(mods.runToEnd(world));
  EXPECT_EQ(mods.finalStage(), UpdateStage::Finish);
  // Of the four names only "dlc" is fetched: "extra" is already on disk, "base" came with the
  // update and "nowhere" is not in the checklist.
  EXPECT_TRUE(log.contains("[XUpdater._DoDwonloadMods] Need download count = 1"));
  EXPECT_TRUE(readFile(mod.persistentPath()) == mod.bytes);
  EXPECT_TRUE(XUpdater::IsModDownloaded("dlc"));
  // Read back from disk, because the loader's copy checked above does not show whether the new
  // locations were saved.
  auto saved = installedChecklist();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->GetPack("dlc")->location, Location::Data);
  EXPECT_EQ(saved->GetPack("extra")->location, Location::Data);
}

TEST_F(XUpdaterTest, ModDownloadsWithNothingToFetchOrNoChecklist) {
  // Nothing to fetch: saved and finished at once.
  shell::XLoader::CurrentCheckList = XChecklist::CreateEmpty();
  // makeConfig places its files in the application package by default, so "base" is already
  // available and the request has nothing to download. The checklist is still saved to persistent
  // storage.
  ASSERT_TRUE(shell::XLoader::CurrentCheckList->_ParseContent(makeConfig(3, {Content::bundle("base", "b")})));
  run.beginDownloadMods({"base"});
  ASSERT_TRUE(run.runToEnd(world));
  EXPECT_EQ(run.stages(), std::vector<UpdateStage>{UpdateStage::Finish});
  EXPECT_TRUE(log.contains("[XUpdater._DoDwonloadMods] Diff count = 0"));
  ASSERT_TRUE(installedChecklist());
  EXPECT_EQ(installedChecklist()->Version(), 3);

  // Without a current checklist there is nothing to look the names up in, so the run ends in
  // LagNet at once.
  shell::XLoader::CurrentCheckList.reset();
  LuaUpdateRun none;
  none.beginDownloadMods({"base"});
  ASSERT_TRUE(none.runToEnd(world));
  EXPECT_EQ(none.stages(), std::vector<UpdateStage>{UpdateStage::LagNet});
  EXPECT_TRUE(log.containsError("Error"));
}

TEST_F(XUpdaterTest, StoppingDuringADownloadLeavesTheInstalledContentAsItWas) {
  struct Case {
    const char* name;
    bool fromLua;  // stopped from inside the stage callback, right after the first file arrived
  };
  for (const Case c : {Case{"from the host", false}, Case{"from a report", true}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(shell::Defines::PersistentDataPath());
    // Comes before installChecklist, which writes the checklist for the running version. The other
    // way round, the reset would wipe that record and the checklist would no longer be trusted.
    GamePrefs::reset();
    installChecklist(1, {Content::script("main", "old")});
    const Content main = Content::script("main", "new");
    const Content slow = Content::bundle("slow", randomBytes(200000, 15));
    content({}, {main, slow});
    // Sends 200000 bytes in ten pieces 0.05 s apart, which leaves time to stop while the file is
    // still on its way.
    server.http().route(ContentServer::platformPath(slow.serverPath()), Route::trickle(slow.bytes, 20000, 0.05));
    const auto before = snapshot(shell::Defines::PersistentDataPath());
    const int pref = GamePrefs::GetInt(kPrefKey, 0);

    LuaUpdateRun update;
    if (c.fromLua) {
      // Wraps the stage callback and stops the run from inside it. The first DownloadRes report
      // has progress 0 and is let pass, so the stop falls after bytes have arrived.
      update.lua(R"(
        local record = hander.onUpdateStageChanged
        hander.onUpdateStageChanged = function(stage)
          record(stage)
          if stage == CS.XUpdater.UpdateStage.DownloadRes and hander.progress > 0 then
            CS.XUpdater.StopUpdateOrDownload()
            stopped = true
          end
        end)");
    }
    update.beginUpdate();
    ASSERT_TRUE(stepUntil(world, [&] {
      // The Lua global does not exist until the callback has run, and counts as false until then.
      if (c.fromLua) return update.env().getGlobal<bool>("stopped").value_or(false);
      return server.http().requestCount(ContentServer::platformPath(slow.serverPath())) > 0;
    }));
    if (!c.fromLua) XUpdater::StopUpdateOrDownload();
    // The count at the moment of stopping. It must not grow over 200 more frames: a stopped run
    // falls silent and does not even report a final stage.
    const size_t reported = update.reports().size();
    world.step(200);
    EXPECT_EQ(update.reports().size(), reported);
    EXPECT_FALSE(update.finalStage());

    // Only the new script's file (and a download's partial file and its validator) may have appeared.
    auto after = snapshot(shell::Defines::PersistentDataPath());
    // Checksummed names let the new script lie beside the old one unused, and a partial file can
    // be resumed later. Everything else, above all the checklist, must match the snapshot.
    std::erase_if(after, [&](const auto& f) {
      return f.first.ends_with(".temp") || f.first.ends_with(".temp.validator") || f.first == "scripts/" + main.storedName();
    });
    EXPECT_EQ(after, before);
    EXPECT_EQ(installedChecklist()->Version(), 1);
    EXPECT_EQ(GamePrefs::GetInt(kPrefKey, 0), pref);
  }
}

TEST_F(XUpdaterTest, TheWorkingChecklistIsTheInstalledOneOnlyWhenItCanBeTrusted) {
  struct Case {
    const char* name;
    int installedVersion;
    int pref;           // the app version the installed checklist was written for
    bool verify;
    bool missingFile;   // the installed checklist names a file that is not there
    bool installedUsed;
  };
  // The shipped version is 2. Installed version 3 is used when its preference reads 1002003, so
  // the run finds itself up to date. With 1001000 it is dropped, and the shipped 2 then has to
  // fetch version 3. Installed version 1 loses to the shipped 2. A missing file matters only when
  // verification is asked for.
  const std::vector<Case> cases = {
      {"newer and trusted", 3, 1002003, false, false, true},
      {"written for another app version", 3, 1001000, false, false, false},
      {"older than the shipped one", 1, 1002003, false, false, false},
      {"verified and whole", 3, 1002003, true, false, true},
      {"verified with a missing file", 3, 1002003, true, true, false},
      {"a missing file not verified", 3, 1002003, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(shell::Defines::PersistentDataPath());
    GamePrefs::reset();
    const Content file = Content::script("main", "installed");
    installChecklist(c.installedVersion, {file});
    // Set after installChecklist, which writes for the running version, so that the case's own
    // number stands.
    GamePrefs::SaveInt(kPrefKey, c.pref);
    if (c.missingFile) fs::remove(file.persistentPath());
    shipChecklist(2, {});
    // The gateway offers the installed version: only the shipped checklist needs the server's.
    server.gateway(gatewayJson(c.installedVersion < 2 ? 2 : c.installedVersion));
    server.publish(c.installedVersion < 2 ? 2 : c.installedVersion, {});

    LuaUpdateRun update;
    update.beginUpdate(10, c.verify);
    ASSERT_TRUE(update.runToEnd(world));
    EXPECT_EQ(update.finalStage(), UpdateStage::Finish);
    const auto stages = update.stages();
    // Whether the server's checklist was fetched shows which checklist the run worked from, as
    // only the shipped one can be behind the server here.
    const bool fetched = std::count(stages.begin(), stages.end(), UpdateStage::FetchChecklist) > 0;
    // A distrusted checklist is deleted; the shipped one (version 2) then meets the server's version.
    EXPECT_EQ(fetched, !c.installedUsed && c.installedVersion > 2);
    // Checked only without a fetch, because a fetch installs a new checklist at the same path and
    // hides the deletion.
    if (!c.installedUsed && !fetched) {
      EXPECT_FALSE(fs::exists(installedPath()));
    }
    // A run that replaces the distrusted checklist records the running version again.
    if (c.pref != 1002003) {
      EXPECT_EQ(GamePrefs::GetInt(kPrefKey, -1), fetched ? 1002003 : 0);
    }
  }
}

// ---- faults found in use ----

TEST_F(XUpdaterTest, ARunCanBeginFromAnyCallbackAndAHandlerServesRunAfterRun) {
  // The flag `begun` lets only the first Finish start another run, otherwise each run would start
  // the next one without end.
  content({}, {Content::script("main", randomBytes(2000, 21)), Content::bundle("hero", randomBytes(5000, 22))});
  // The next run begins from inside the Finish report of the first, with the same handler.
  run.lua(R"(
    local record = hander.onUpdateStageChanged
    begun = 0
    hander.onUpdateStageChanged = function(stage)
      record(stage)
      if stage == CS.XUpdater.UpdateStage.Finish and begun == 0 then
        begun = 1
        CS.XUpdater.BeginUpdate(hander, 10, false)
      end
    end)");
  run.beginUpdate();
  // runToEnd would return at the first Finish, so the test counts them and waits for the number it
  // needs.
  const auto finishes = [&] {
    auto stages = run.stages();
    return std::count(stages.begin(), stages.end(), UpdateStage::Finish);
  };
  ASSERT_TRUE(stepUntil(world, [&] { return finishes() == 2; }));
  // A few more frames, so that an unwanted third run would show up in the counts below.
  world.step(5);
  auto stages = run.stages();
  ASSERT_GE(stages.size(), 4u);
  // The second run found the first one's checklist installed: nothing left to fetch.
  EXPECT_EQ(std::vector<UpdateStage>(stages.end() - 2, stages.end()),
            (std::vector<UpdateStage>{UpdateStage::LocalVersion, UpdateStage::Finish}));
  EXPECT_EQ(finishes(), 2);

  // Handed in once more from the host: its callbacks still hear the new run.
  const size_t before = run.reports().size();
  run.beginUpdate();
  ASSERT_TRUE(stepUntil(world, [&] { return finishes() == 3; }));
  // Exactly two more reports, LocalVersion and Finish. A handler hooked up twice would have
  // recorded each of them twice.
  EXPECT_EQ(run.reports().size(), before + 2);
}

TEST_F(XUpdaterTest, ModDownloadsReportFromTheNextFrame) {
  shell::XLoader::CurrentCheckList = XChecklist::CreateEmpty();
  ASSERT_TRUE(shell::XLoader::CurrentCheckList->_ParseContent(makeConfig(3, {Content::bundle("base", "b")})));
  // No frame is stepped before the next check, so the stage list can only hold what was reported
  // inside this call.
  run.beginDownloadMods({"base"});
  // Nothing was reported inside the call, where Lua could not yet hear it.
  EXPECT_TRUE(run.stages().empty());
  ASSERT_TRUE(run.runToEnd(world));
  EXPECT_EQ(run.stages(), std::vector<UpdateStage>{UpdateStage::Finish});
}

TEST_F(XUpdaterTest, ServerChecklistsThatMustNotBeInstalledAreRefusedBeforeAnyDownload) {
  const Content main = Content::script("main", randomBytes(1000, 23));
  // A correct record for the script, with its real checksum and size, so that each case is refused
  // for its own flaw only. Doubled braces are how fmt writes a literal brace.
  const std::string record = fmt::format("{{\"name\":\"main\",\"checksum\":{0},\"size\":1000}}", main.checksum());
  struct Case {
    const char* name;
    std::string checklist;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"a script named twice", "{\"version\":2,\"bundles\":[],\"scripts\":[" + record + "," + record + "]}",
       "listed twice"},
      {"no bundles", "{\"version\":2,\"scripts\":[" + record + "]}", "no \"bundles\" list"},
      {"bundles null", "{\"version\":2,\"bundles\":null,\"scripts\":[" + record + "]}", "no \"bundles\" list"},
      {"no scripts", "{\"version\":2,\"bundles\":[]}", "no \"scripts\" list"},
      {"a later version than announced", "{\"version\":999,\"bundles\":[],\"scripts\":[" + record + "]}",
       "version 999, the gateway announced 2"},
      {"an earlier version than announced", "{\"version\":1,\"bundles\":[],\"scripts\":[" + record + "]}",
       "version 1, the gateway announced 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(shell::Defines::PersistentDataPath());
    content({}, {main});
    // Replaces the valid checklist that content() has just published at the same address.
    server.http().route("/android2/checklist.2", Route::ok(c.checklist));
    LuaUpdateRun update;
    update.beginUpdate();
    ASSERT_TRUE(update.runToEnd(world));
    EXPECT_EQ(update.finalStage(), UpdateStage::LagNet);
    EXPECT_TRUE(log.contains("XUpdater._UpdateResource: parse checklist failed. "));
    EXPECT_TRUE(log.contains(c.reason)) << c.reason;
    // The script is on the server and could be fetched, so a count of zero shows that the
    // checklist was refused before any download began.
    EXPECT_EQ(server.http().requestCount(ContentServer::platformPath(main.serverPath())), 0u);
    EXPECT_FALSE(fs::exists(installedPath()));
    log.clear();
  }
}

TEST_F(XUpdaterTest, TheResourceRootMustBeAWebAddress) {
  for (const std::string root : {"file:///etc/", "/etc/", "ftp://127.0.0.1/"}) {
    SCOPED_TRACE(root);
    // The root reaches the updater through the gateway document. One case has the file scheme, one
    // no scheme at all and one ftp, and each is refused.
    content({}, {Content::script("main", "new")}, "\"resUrl_android\": \"" + root + "\"");
    LuaUpdateRun update;
    update.beginUpdate();
    ASSERT_TRUE(update.runToEnd(world));
    EXPECT_EQ(update.finalStage(), UpdateStage::LagNet);
    // A failure of its own, not one the player is told of as a failed connection: the figure says how
    // far the run came (the server checklist was about to be fetched).
    EXPECT_EQ(update.reports().back().progress, 0.5f);
    EXPECT_TRUE(log.containsError("[XUpdater._UpdateResource] refused the resource root " + root));
    EXPECT_FALSE(fs::exists(installedPath()));
    log.clear();
  }
}

// A file that is already there is also checked against the size in the checklist, as its name
// alone cannot show that it was cut short.
TEST_F(XUpdaterTest, APresentFileOfTheWrongSizeIsFetchedAgain) {
  const Content kept = Content::script("kept", randomBytes(4000, 24));
  const Content changed = Content::bundle("hero", randomBytes(3000, 25));
  installChecklist(1, {kept, Content::bundle("hero", "old")});
  content({}, {kept, changed});
  // The file that the new version does not change was cut short on disk.
  writeFile(kept.persistentPath(), kept.bytes.substr(0, 100));
  // "kept" has the same checksum in both versions, so its path does not change. Only its 100 bytes
  // against the listed 4000 cause the fetch.
  ASSERT_EQ(runUpdate(), UpdateStage::Finish);
  EXPECT_TRUE(readFile(kept.persistentPath()) == kept.bytes);
  EXPECT_EQ(server.http().requestCount(ContentServer::platformPath(kept.serverPath())), 1u);
  EXPECT_TRUE(log.contains("holds 100 bytes, not 4000: it is fetched again"));
}

TEST_F(XUpdaterTest, OnlyA2xxReplyIsAFile) {
  const Content file = Content::script("main", randomBytes(3000, 26));
  content({}, {file});
  auto attempts = std::make_shared<int>(0);
  server.http().route(ContentServer::platformPath(file.serverPath()), [=](const testsupport::ReceivedRequest&) {
    // A redirect without a Location carries a body that is not the file.
    return (*attempts)++ == 0 ? Route::error(302, file.bytes) : Route::file(file.bytes);
  });
  ASSERT_EQ(runUpdate(), UpdateStage::Finish);
  // The first reply carries exactly the listed bytes under status 302, so size and checksum would
  // both pass. Only the status can have failed that attempt.
  EXPECT_EQ(*attempts, 2);
  EXPECT_EQ(log.count("[XUpdater._DownloadResourceFile] : main download failed, reason :"), 1u);
}

TEST_F(XUpdaterTest, RetriesBackOffAndAStallKeepsTheFiguresMoving) {
  // From a base of 1 the delay doubles with each failure: 1, 2, 4, 8. Ten failures would give 512
  // and are held at 30, and no failure means no wait.
  XUpdater::retryBackoffSeconds = 1;
  for (auto [failures, seconds] : std::vector<std::pair<int, float>>{{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 8}, {10, 30}})
    EXPECT_EQ(XUpdater::RetryDelay(failures), seconds) << failures;

  XUpdater::retryBackoffSeconds = 0.05f;
  const Content file = Content::bundle("level", randomBytes(30000, 27));
  content({}, {file});
  auto attempts = std::make_shared<int>(0);
  server.http().route(ContentServer::platformPath(file.serverPath()), [=](const testsupport::ReceivedRequest&) {
    return (*attempts)++ == 0 ? Route::stalling(file.bytes, 10000, 5) : Route::file(file.bytes);
  });
  ASSERT_EQ(runUpdate(), UpdateStage::Finish);
  // While nothing moved (one second of stall), the stage was still reported with the same figures.
  const auto reports = run.reports();
  // The first reply stops at 10000 of 30000 bytes. The same fraction must turn up at least twice,
  // once when the bytes arrive and again while nothing moves.
  const auto stalled = std::count_if(reports.begin(), reports.end(), [&](const Report& r) {
    return r.stage == UpdateStage::DownloadRes && r.progress == 10000.0f / 30000.0f;
  });
  EXPECT_GE(stalled, 2);
  EXPECT_EQ(*attempts, 2);
}

TEST_F(XUpdaterTest, ATrickleBelowTheMinimumSpeedFailsLikeAStall) {
  XUpdater::minimumTransferSpeed = 1000;
  content({}, {Content::script("main", "new")});
  // One byte every 0.2 s is 5 bytes a second against a minimum of 1000. The gaps are shorter than
  // the one-second stall limit, so only the minimum speed can fail this transfer.
  server.http().route("/android2/checklist.2", Route::trickle(std::string(4000, ' '), 1, 0.2));
  ASSERT_EQ(runUpdate(), UpdateStage::LagNet);
  EXPECT_TRUE(log.contains("XUpdater._UpdateResource: fetch Checklist failed. "));
}

TEST_F(XUpdaterTest, SeveralFilesTravelAtOnceUpToTheSetting) {
  std::vector<Content> files;
  for (int i = 0; i < 24; ++i) files.push_back(Content::script("s" + std::to_string(i), randomBytes(2000, 100 + i)));
  content({}, files);
  // Shared and atomic, because the route handlers run at the same time as each other and each
  // holds its own copy of the pointers.
  auto active = std::make_shared<std::atomic<int>>(0);
  auto most = std::make_shared<std::atomic<int>>(0);
  for (const auto& file : files) {
    server.http().route(ContentServer::platformPath(file.serverPath()), [=](const testsupport::ReceivedRequest&) {
      const int now = ++*active;
      // Raises the recorded maximum without a lock. A failed exchange reloads `seen`, so the loop
      // ends once this value is stored or another handler has stored one at least as high.
      for (int seen = most->load(); now > seen && !most->compare_exchange_weak(seen, now);) {}
      // Holds each reply back so that requests sent together really overlap in the count.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      --*active;
      return Route::file(file.bytes);
    });
  }
  XUpdater::maxConcurrentDownloads = 4;
  ASSERT_EQ(runUpdate(), UpdateStage::Finish);
  // At least 2 proves that files travel in parallel, and at most 4 that the setting is kept. The
  // counter drops before the reply is sent, so it never exceeds the transfers under way.
  EXPECT_GE(most->load(), 2);
  EXPECT_LE(most->load(), 4);
  for (const auto& file : files) EXPECT_TRUE(readFile(file.persistentPath()) == file.bytes) << file.name;
  run.lua("done, total = hander.filesDone, hander.filesTotal");
  EXPECT_EQ(run.env().getGlobal<int32_t>("done"), 24);
  EXPECT_EQ(run.env().getGlobal<int32_t>("total"), 24);
}

// The first half cuts a transfer short and checks the request that continues it. The second half
// starts from a partial file of other content, which must not be joined to the new bytes.
TEST_F(XUpdaterTest, AnInterruptedFileResumesAndAChangedOneStartsOver) {
  const Content file = Content::bundle("big", randomBytes(200000, 28));
  content({}, {file});
  auto attempts = std::make_shared<int>(0);
  auto path = ContentServer::platformPath(file.serverPath());
  server.http().route(path, [=](const testsupport::ReceivedRequest&) {
    auto reply = Route::file(file.bytes);
    if ((*attempts)++ == 0) reply = Route::stalling(file.bytes, 120000, 5);  // cut off by the stall time-out
    reply.ranges = true;
    return reply;
  });
  ASSERT_EQ(runUpdate(), UpdateStage::Finish);
  const auto requests = server.http().requests(path);
  ASSERT_EQ(requests.size(), 2u);
  // The 120000 bytes on disk are offsets 0 to 119999, so the rest begins at offset 120000.
  EXPECT_EQ(requests[1].header("Range"), "bytes=120000-");
  // With no partial file there is nothing to continue, so the first request is a plain one.
  EXPECT_FALSE(requests[0].header("If-Range"));
  // The validator of the first reply (the test server's ETag of the body).
  EXPECT_EQ(requests[1].header("If-Range"), "\"" + std::to_string(std::hash<std::string>{}(file.bytes)) + "\"");
  EXPECT_TRUE(readFile(file.persistentPath()) == file.bytes);
  EXPECT_FALSE(fs::exists(file.persistentPath() + ".temp.validator"));

  // A partial file of an older version of the same record: If-Range brings the whole new one.
  fs::remove_all(shell::Defines::PersistentDataPath());
  // With the installed checklist deleted, the shipped version 1 makes the run update to version 2
  // once more.
  shipChecklist(1, {});
  const std::string older = randomBytes(200000, 29);
  writeFile(file.persistentPath() + ".temp", older.substr(0, 50000));
  // The validator file holds two lines, the ETag of the reply and the file's full length. This
  // ETag does not match the server's, so the server answers If-Range with the whole file.
  writeFile(file.persistentPath() + ".temp.validator", "\"an older version\"\n200000\n");
  server.http().route(path, [=](const testsupport::ReceivedRequest&) {
    auto reply = Route::file(file.bytes);
    reply.ranges = true;
    return reply;
  });
  LuaUpdateRun again;
  again.beginUpdate();
  ASSERT_TRUE(again.runToEnd(world));
  EXPECT_EQ(again.finalStage(), UpdateStage::Finish);
  EXPECT_TRUE(readFile(file.persistentPath()) == file.bytes);
  // Old bytes continued with new ones would have the right length but the wrong checksum. None was
  // logged, so the 50000 old bytes were dropped.
  EXPECT_EQ(log.count("checksum error"), 0u);
}

TEST_F(XUpdaterTest, SpeedAndTimeLeftFollowTheRateTheServerSends) {
  // 20 KB every 0.1 s: 200 KB a second for three seconds.
  const Content file = Content::bundle("stream", randomBytes(600000, 30));
  content({}, {file});
  server.http().route(ContentServer::platformPath(file.serverPath()), Route::trickle(file.bytes, 20000, 0.1));
  // Samples are taken only between half and nine tenths of the file, where the rate has had time
  // to settle and the transfer is not about to end.
  run.lua(R"(
    local record = hander.onUpdateStageChanged
    samples = {}
    hander.onUpdateStageChanged = function(stage)
      record(stage)
      if stage == CS.XUpdater.UpdateStage.DownloadRes and hander.progress > 0.5 and hander.progress < 0.9 then
        samples[#samples + 1] = {speed = hander.downloadSpeedFormat, left = hander.secondsRemaining}
      end
    end)");
  ASSERT_EQ(runUpdate(), UpdateStage::Finish);
  auto samples = run.env().getGlobal<luavm::Table>("samples");
  ASSERT_TRUE(samples);
  ASSERT_GT(samples->length(), 3u);
  // Lua arrays start at 1, so the length is the index of the last sample.
  auto last = samples->get<luavm::Table>(static_cast<lua_Integer>(samples->length()));
  const std::string speed = last->get<std::string>("speed").value_or("");
  // Checked before the conversion below, which reads the leading number, ignores the unit and
  // throws on an empty string.
  ASSERT_TRUE(speed.ends_with("KB/S")) << speed;
  const double kilobytes = std::stod(speed);
  // Never more than the server sends (a loaded machine may receive less).
  EXPECT_LE(kilobytes, 200 * 1.048576 * 1.3) << speed;
  // Together the two limits allow about 60 to 273 around the 200 KB a second that is sent.
  EXPECT_GE(kilobytes, 200 * 0.3) << speed;
  const double left = last->get<double>("left").value_or(-1);
  EXPECT_GT(left, 0);
  // The whole file takes 3 s at full rate and 10 s at three tenths of it. More than half has
  // arrived by now, so the time left must be less.
  EXPECT_LT(left, 3.0 / 0.3);
}

// A resumed file already holds part of its bytes: only what the server sends in this run is speed, also
// when the server ignores the range and sends the whole file again.
TEST_F(XUpdaterTest, SpeedAfterAResumeCountsOnlyTheBytesOfThisRun) {
  for (const bool ranges : {true, false}) {
    SCOPED_TRACE(ranges ? "continued" : "sent again");
    // Also removes the version installed by the first pass, without which the second pass would
    // find nothing to update.
    fs::remove_all(shell::Defines::PersistentDataPath());
    const Content file = Content::bundle("resumed", randomBytes(400000, 31));
    content({}, {file});
    // 250 KB are on disk from an interrupted run; the server sends at 200 KB a second.
    writeFile(file.persistentPath() + ".temp", file.bytes.substr(0, 250000));
    writeFile(file.persistentPath() + ".temp.validator",
              "\"" + std::to_string(std::hash<std::string>{}(file.bytes)) + "\"\n400000\n");
    // Continuing leaves 150000 bytes, or eight pieces; sending everything again takes twenty.
    // Counting the 250000 bytes already on disk as speed would break the upper limit in either
    // case.
    auto reply = Route::trickle(file.bytes, 20000, 0.1);
    reply.ranges = ranges;
    const std::string path = ContentServer::platformPath(file.serverPath());
    server.http().route(path, reply);
    LuaUpdateRun update;
    // Collects every speed the handler shows. The text is empty until there is something to
    // measure, and those reports are left out.
    update.lua(R"(
      local record = hander.onUpdateStageChanged
      speeds = {}
      hander.onUpdateStageChanged = function(stage)
        record(stage)
        if stage == CS.XUpdater.UpdateStage.DownloadRes and hander.downloadSpeedFormat ~= "" then
          speeds[#speeds + 1] = hander.downloadSpeedFormat
        end
      end)");
    update.beginUpdate();
    ASSERT_TRUE(update.runToEnd(world));
    ASSERT_EQ(update.finalStage(), UpdateStage::Finish);
    ASSERT_EQ(server.http().requests(path).at(0).header("Range"), "bytes=250000-");
    auto speeds = update.env().getGlobal<std::vector<std::string>>("speeds").value_or(std::vector<std::string>{});
    ASSERT_GT(speeds.size(), 2u);
    for (size_t i = 0; i < speeds.size(); ++i) {
      SCOPED_TRACE(speeds[i]);
      ASSERT_TRUE(speeds[i].ends_with("KB/S"));
      // Never more than the server sends; and the bytes that came count from the first (a loaded
      // machine may receive less, never nothing).
      EXPECT_LE(std::stod(speeds[i]), 200 * 1.048576 * 1.3);
      // The first figure may cover too little time to be held to a minimum. From the second on, at
      // least 40 is expected.
      if (i > 0) {
        EXPECT_GE(std::stod(speeds[i]), 200 * 0.2);
      }
    }
    EXPECT_TRUE(readFile(file.persistentPath()) == file.bytes);
  }
}

TEST_F(XUpdaterTest, SizesUnderAHundredthOfAMegabyteReadInKilobytes) {
  const Content file = Content::script("tiny", randomBytes(1000, 32));
  content({}, {file});
  ASSERT_EQ(runUpdate(), UpdateStage::Finish);
  const auto reports = run.reports();
  const auto totals = std::find_if(reports.begin(), reports.end(), [](const Report& r) { return r.stage == UpdateStage::DownloadRes; });
  ASSERT_NE(totals, reports.end());
  // 1000 / 1024 = 0.98, while in megabytes the same size would read "0.00M".
  EXPECT_EQ(totals->info, "0.98K");
  // Goes on from the report after the totals and stops at one without text or at the next stage,
  // so that each progress line in between shows the size in the same unit.
  for (auto r = totals + 1; r != reports.end() && r->stage == UpdateStage::DownloadRes && !r->info.empty(); ++r)
    EXPECT_TRUE(r->info.starts_with("0.98K    ")) << r->info;
}

}  // namespace
}  // namespace updatetest
