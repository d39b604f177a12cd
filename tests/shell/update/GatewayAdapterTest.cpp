#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

#include "UpdateFixture.h"
#include "platform/engine/Application.h"
#include "shell/core/MyAppInfo.h"
#include "shell/kit/PhoneKit.h"
#include "shell/update/JsonGatewayAdapter.h"
#include "shell/update/LuaGatewayAdapter.h"
#include "shell/update/StepTask.h"

namespace updatetest {
namespace {

using shell::JsonGatewayAdapter;
using shell::LuaGatewayAdapter;
using testsupport::Route;
using Platform = engine::RuntimePlatform;

class GatewayAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These three globals give the keys used in the JSON cases: the device id is matched as it
    // stands, and version 1.2.3 appears as 1002003, that is 1 * 1000000 + 2 * 1000 + 3. They are
    // set again for each test because some tests change the platform.
    engine::Application::setVersion("1.2.3");
    engine::Application::setPlatform(Platform::Android);
    shell::PhoneKit::udid = "device-1";
  }

  // Runs an adapter's request to its end.
  void request(shell::IGatewayAdapter& adapter, int timeout = 5) {
    // The request makes progress only while the world is stepped, so the task is polled from
    // inside the stepping loop. A failed ASSERT here leaves only this helper, and the calling test
    // carries on with its own checks.
    shell::StepTask task(adapter.MakeRequest(timeout));
    ASSERT_TRUE(stepUntil(world, [&] { return task.done(); }));
  }

  // Members are destroyed in reverse order, so the server and the log capture go away while the
  // world still exists.
  engine::testing::World world;
  testsupport::LogCapture log;
  ContentServer server;
};

// The expected order is device id, then channel with version code, then channel, then platform.
// One section wins outright. With device-1, AndroidOfficial and Android all present, resVersion is
// 1, from the device section.
TEST_F(GatewayAdapterTest, JsonSelectsOneSectionForThisClient) {
  struct Case {
    const char* name;
    Platform platform;
    std::string document;
    std::optional<int> resVersion;  // none: the document fails
  };
  // In "platform key missing" a resVersion of 9 sits at the top level, yet the document still
  // fails: top-level values do not stand in for a missing section.
  const std::vector<Case> cases = {
      {"device before channel", Platform::Android,
       R"({"device-1": {"resVersion": 1}, "AndroidOfficial": {"resVersion": 2}, "Android": {"resVersion": 4}})", 1},
      {"channel and version code before channel", Platform::Android,
       R"({"AndroidOfficial": {"resVersion": 2}, "AndroidOfficial1002003": {"resVersion": 3}})", 3},
      {"channel", Platform::Android, R"({"AndroidOfficial": {"resVersion": 2}, "Android": {"resVersion": 4}})", 2},
      {"platform", Platform::Android, R"({"Android": {"resVersion": 4}, "iOS": {"resVersion": 5}})", 4},
      {"iPhone platform", Platform::IPhonePlayer, R"({"Android": {"resVersion": 4}, "iOS": {"resVersion": 5}})", 5},
      {"platform key missing", Platform::Android, R"({"iOS": {"resVersion": 5}, "resVersion": 9})", std::nullopt},
      {"another platform", Platform::LinuxPlayer, R"({"Android": {"resVersion": 4}})", std::nullopt},
      {"section not an object", Platform::Android, R"({"Android": 4})", std::nullopt},
      {"document not an object", Platform::Android, R"([{"Android": {}}])", std::nullopt},
      {"not JSON", Platform::Android, "resVersion = 4", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The platform is set before Parse, since the section is chosen from it while parsing.
    engine::Application::setPlatform(c.platform);
    JsonGatewayAdapter adapter;
    std::string error;
    EXPECT_EQ(adapter.Parse(c.document, error), c.resVersion.has_value()) << error;
    EXPECT_EQ(adapter.Success(), c.resVersion.has_value());
    if (c.resVersion) {
      EXPECT_EQ(adapter.resVersion(), *c.resVersion);
    } else {
      // A refused document has to leave a reason in error, and reads on the adapter then act as if
      // the key were absent: resVersion() gives 0.
      EXPECT_FALSE(error.empty());
      EXPECT_FALSE(adapter.ContainsKey("resVersion"));
      EXPECT_EQ(adapter.resVersion(), 0);
    }
  }
}

TEST_F(GatewayAdapterTest, JsonTypedReadsTakeOnlyTheirOwnType) {
  JsonGatewayAdapter adapter;
  std::string error;
  // The device-1 section is the selected one. Keys it lacks are looked up at the top level, which
  // is why onlyInChannel gives 2 and not the 1 stored under AndroidOfficial.
  ASSERT_TRUE(adapter.Parse(R"({
      "device-1": {"resVersion": 7, "maintenanceTimeStamp": "1700000000", "list": [1, "a", null, "b", ["c"]],
                   "fraction": 2.5, "big": 4294967296, "resUrl_android": "http://cdn/a/", "resUrl_ios": "http://cdn/i/"},
      "AndroidOfficial": {"onlyInChannel": 1},
      "onlyInChannel": 2,
      "contactUSUrl": "mailto:help@example.com",
      "isAduitVersion": 1,
      "flag": true
    })", error)) << error;

  EXPECT_EQ(adapter.resVersion(), 7);
  EXPECT_EQ(adapter.maintenanceTimeStamp(), 0);  // a string is not an integer
  EXPECT_EQ(adapter.minAppVersion(), "0.0.0");
  EXPECT_EQ(adapter.contactUSUrl(), "mailto:help@example.com");  // from the top level
  EXPECT_EQ(adapter.gameServerAddress(), std::nullopt);
  EXPECT_EQ(adapter.GetIntParam("onlyInChannel", -1), 2);  // the channel section is not the selected one
  // A value that is not an integer fitting an int yields the caller's default. 2.5 is not rounded,
  // and 4294967296, which is 2^32, gives -1 where a plain truncation to 32 bits would give 0.
  EXPECT_EQ(adapter.GetIntParam("fraction", -1), -1);
  EXPECT_EQ(adapter.GetIntParam("big", -1), -1);
  EXPECT_EQ(adapter.GetIntParam("flag", -1), -1);
  EXPECT_EQ(adapter.GetIntParam("contactUSUrl", -1), -1);
  EXPECT_EQ(adapter.GetIntParam("isAduitVersion", 0), 1);
  EXPECT_EQ(adapter.GetStringParam("resVersion", "none"), "none");
  EXPECT_EQ(adapter.GetStringParam("missing", std::nullopt), std::nullopt);
  // Elements that are not strings are dropped without failing the list: 1, null and the nested
  // ["c"] go, "a" and "b" stay in order. A value that is no list at all gives nullopt.
  EXPECT_EQ(adapter.GetStringListParam("list"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(adapter.GetStringListParam("contactUSUrl"), std::nullopt);
  EXPECT_EQ(adapter.maintenanceExcludeUDIDS(), std::nullopt);
  // ContainsKey looks at presence only, so it is true even for keys that GetIntParam turns down
  // because of their type.
  EXPECT_TRUE(adapter.ContainsKey("flag"));
  EXPECT_TRUE(adapter.ContainsKey("fraction"));
  EXPECT_FALSE(adapter.ContainsKey("missing"));

  // The platform is consulted at each call, not at Parse: the same parsed document gives the
  // Android address, then the iOS one, then nothing on Windows.
  EXPECT_EQ(adapter.resDownloadRedirectUrl(), "http://cdn/a/");
  engine::Application::setPlatform(Platform::IPhonePlayer);
  EXPECT_EQ(adapter.resDownloadRedirectUrl(), "http://cdn/i/");
  engine::Application::setPlatform(Platform::WindowsPlayer);
  EXPECT_EQ(adapter.resDownloadRedirectUrl(), std::nullopt);
}

TEST_F(GatewayAdapterTest, JsonRequestFetchesTheGatewayFileAndLogsWhatHappened) {
  auto adapter = std::make_shared<JsonGatewayAdapter>();
  server.gateway(gatewayJson(3));
  request(*adapter);
  EXPECT_TRUE(adapter->Success());
  EXPECT_EQ(adapter->resVersion(), 3);
  const auto requests = server.http().requests("/brightmoor_entrance.json");
  ASSERT_EQ(requests.size(), 1u);
  // The path carries a q parameter of at least ten digits, so the route is matched by path while
  // the full target is needed for the logged address.
  EXPECT_TRUE(std::regex_match(requests[0].target, std::regex(R"(/brightmoor_entrance\.json\?q=\d{10,})")));
  EXPECT_TRUE(log.contains("JsonGatewayAdapter.MakeRequest: " + server.http().url(requests[0].target)));
  EXPECT_TRUE(log.contains("JsonGatewayAdapter www.text = " + gatewayJson(3)));

  struct Case {
    const char* name;
    Route reply;
    std::string line;
  };
  // The log line tells the two kinds of failure apart: "failed." when no acceptable reply arrived,
  // "Exception :" when the body arrived but could not be parsed. The 200000 nested brackets must
  // end as such a parse error and not exhaust the stack.
  const std::vector<Case> failures = {
      {"error status", Route::error(404, "gone"), "JsonGatewayAdapter.MakeRequest failed. "},
      {"truncated", Route::truncated("{\"Android\": {", 500), "JsonGatewayAdapter.MakeRequest failed. "},
      {"larger than a gateway may be", Route::ok(std::string(2 << 20, ' ')), "JsonGatewayAdapter.MakeRequest failed. "},
      {"not JSON", Route::ok("<html></html>"), "JsonGatewayAdapter.MakeRequest Exception : "},
      {"nested without end", Route::ok(std::string(200000, '[') + std::string(200000, ']')),
       "JsonGatewayAdapter.MakeRequest Exception : "},
      // Only a 2xx reply is a document.
      {"redirect without a Location", Route::error(302, gatewayJson(3)), "JsonGatewayAdapter.MakeRequest failed. "},
      {"not modified", Route::error(304), "JsonGatewayAdapter.MakeRequest failed. "},
      // The cap holds for the decoded bytes: a small compressed body cannot unpack into a huge one.
      {"compression bomb", gzipped(std::string(8 << 20, ' ')), "JsonGatewayAdapter.MakeRequest failed. "},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.name);
    server.http().route("/brightmoor_entrance.json", c.reply);
    // The adapter is the one that already loaded resVersion 3, so the checks below also show that
    // a failed request drops the earlier values.
    request(*adapter);
    EXPECT_FALSE(adapter->Success());
    EXPECT_FALSE(adapter->ContainsKey("resVersion"));
    EXPECT_TRUE(log.contains(c.line));
    // Without this, a line logged by one case could satisfy the next.
    log.clear();
  }
}

TEST_F(GatewayAdapterTest, JsonRequestAcceptsAGzipBody) {
  auto adapter = std::make_shared<JsonGatewayAdapter>();
  server.http().route("/brightmoor_entrance.json", gzipped(gatewayJson(7)));
  request(*adapter);
  ASSERT_TRUE(adapter->Success());
  EXPECT_EQ(adapter->resVersion(), 7);
  // The request has to offer gzip itself, as a server may otherwise not compress its reply.
  EXPECT_NE(server.http().requests("/brightmoor_entrance.json").at(0).header("Accept-Encoding").value_or("").find("gzip"),
            std::string::npos);
}

TEST_F(GatewayAdapterTest, JsonRequestGivesUpAtItsTimeout) {
  auto adapter = std::make_shared<JsonGatewayAdapter>();
  auto reply = Route::ok(gatewayJson(3));
  reply.delaySeconds = 5;
  server.http().route("/brightmoor_entrance.json", reply);
  const auto start = std::chrono::steady_clock::now();
  request(*adapter, 1);
  EXPECT_FALSE(adapter->Success());
  // The reply is held back for 5 seconds and the timeout is 1, so finishing in under 4 shows that
  // the request did not wait for the reply, with slack for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_TRUE(log.contains("JsonGatewayAdapter.MakeRequest failed. "));
}

class LuaGatewayAdapterTest : public GatewayAdapterTest {
 protected:
  // Built after the base fixture's members and before SetUp runs, so a Lua environment exists by
  // the time a test creates an adapter.
  LuaUpdateRun lua;
};

TEST_F(LuaGatewayAdapterTest, ChunksMustReturnATable) {
  struct Case {
    const char* name;
    std::string chunk;
    bool succeeds;
    // A chunk that returns nil or nothing is unsuccessful but is not an error, so Run gives false
    // and leaves the text empty.
    std::string error;  // part of the failure text; empty: no text at all
  };
  const std::vector<Case> cases = {
      {"table", "return {resVersion = 3}", true, ""},
      {"nil", "return nil", false, ""},
      {"nothing", "local x = 1", false, ""},
      {"a number", "return 42", false, "not a table"},
      {"raises", "error('gateway broken')", false, "gateway broken"},
      {"syntax error", "return {", false, "chunk"},
      // A chunk that never ends is stopped at its budget instead of hanging the frame loop.
      {"endless loop", "while true do end", false, "limit"},
      {"endless loop that catches errors", "while true do pcall(function() while true do end end) end", false, "limit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LuaGatewayAdapter adapter;
    std::string error;
    EXPECT_EQ(adapter.Run(c.chunk, error), c.succeeds);
    EXPECT_EQ(adapter.Success(), c.succeeds);
    if (c.error.empty()) {
      EXPECT_TRUE(error.empty()) << error;
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

// Work inside one C function runs no instruction for a hook to count: the chunk's memory is capped, and
// its deadline is checked on every allocation too.
TEST_F(LuaGatewayAdapterTest, ChunksRunUnderAMemoryCapAndTheirDeadlineHoldsInsideCFunctions) {
  struct Case {
    const char* name;
    const char* chunk;
    int32_t milliseconds;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"a gigabyte in one call", "return {s = string.rep('x', 2^30)}", 1000, "memory limit"},
      {"memory that keeps growing", "local t = {} while true do t[#t + 1] = string.rep('x', 2^20) end", 1000,
       "memory limit"},
      // A few instructions only, and the deadline long past by the time the table is made.
      {"a long C call", "local s = string.rep('x', 5e7) return {resVersion = #s}", 1, "ran longer than its limit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LuaGatewayAdapter::chunkTimeLimitMilliseconds = c.milliseconds;
    LuaGatewayAdapter adapter;
    std::string error;
    EXPECT_FALSE(adapter.Run(c.chunk, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  LuaGatewayAdapter::chunkTimeLimitMilliseconds = 1000;
  // The environment goes on as before, with its memory back.
  LuaGatewayAdapter adapter;
  std::string error;
  ASSERT_TRUE(adapter.Run("return {resVersion = 4, big = string.rep('y', 2^20)}", error)) << error;
  EXPECT_EQ(adapter.resVersion(), 4);
  lua.lua("collectgarbage() grown = string.rep('z', 2^27)");
  EXPECT_LT(lua.env().memoryInUse(), size_t{200} << 20);
}

TEST_F(LuaGatewayAdapterTest, PrecompiledChunksAreRefused) {
  // The dumped function sets a global when run, so the test can tell a chunk that was refused from
  // one that ran and was then rejected.
  lua.lua("dumped = string.dump(function() ranDumped = true; return {resVersion = 3} end)");
  auto bytes = lua.env().getGlobal<std::string>("dumped");
  ASSERT_TRUE(bytes);
  LuaGatewayAdapter adapter;
  std::string error;
  EXPECT_FALSE(adapter.Run(*bytes, error));
  EXPECT_NE(error.find("binary"), std::string::npos) << error;
  EXPECT_FALSE(lua.env().getGlobal<bool>("ranDumped").value_or(false));
}

TEST_F(LuaGatewayAdapterTest, TypedReadsFollowTheTable) {
  LuaGatewayAdapter adapter;
  std::string error;
  ASSERT_TRUE(adapter.Run(R"(return {
      resVersion = 5, minAppVersion = "1.2.0", gameServerAddress = "game:7000", port = "8080",
      maintenanceExcludeUDIDS = {"a", "b", 3}, notAList = "x",
      hotfix = function() return "patched" end,
    })", error)) << error;

  EXPECT_EQ(adapter.resVersion(), 5);
  EXPECT_THROW(adapter.maintenanceTimeStamp(), std::runtime_error);  // a Lua gateway must define it
  // Unlike the JSON adapter, a missing integer throws even though a default of 7 is passed, and a
  // missing string gives nullopt instead of its default.
  EXPECT_THROW(adapter.GetIntParam("missing", 7), std::runtime_error);
  // Lua's conversions apply here: the string "8080" reads as a number, and the 3 in the list below
  // comes back as "3".
  EXPECT_EQ(adapter.GetIntParam("port", 0), 8080);
  EXPECT_EQ(adapter.minAppVersion(), "1.2.0");
  EXPECT_EQ(adapter.gameServerAddress(), "game:7000");
  EXPECT_EQ(adapter.contactUSUrl(), std::nullopt);
  EXPECT_EQ(adapter.GetStringParam("missing", "default"), std::nullopt);
  EXPECT_EQ(adapter.maintenanceExcludeUDIDS(), (std::vector<std::string>{"a", "b", "3"}));
  EXPECT_EQ(adapter.GetStringListParam("notAList"), std::nullopt);
  EXPECT_EQ(adapter.resDownloadRedirectUrl(), std::nullopt);
  EXPECT_TRUE(adapter.ContainsKey("notAList"));
  EXPECT_FALSE(adapter.ContainsKey("missing"));
  EXPECT_EQ(adapter.hotfix().type(), luavm::Type::Function);

  LuaGatewayAdapter plain;
  ASSERT_TRUE(plain.Run("return {resVersion = 1}", error));
  EXPECT_TRUE(plain.hotfix().isNil());
}

TEST_F(LuaGatewayAdapterTest, RequestLogsFailuresButNotANilResult) {
  struct Case {
    const char* name;
    Route reply;
    bool succeeds;
    std::vector<std::string> lines;
    std::vector<std::string> absent;
  };
  const std::vector<Case> cases = {
      {"table", Route::ok("return {resVersion = 2}"), true, {"LuaGatewayAdapter.MakeRequest: ", "www.text = return"}, {}},
      {"nil", Route::ok("return nil"), false, {"www.text = return nil"}, {"LuaGatewayAdapter.MakeRequest Exception"}},
      {"raises", Route::ok("error('no gateway today')"), false,
       {"LuaGatewayAdapter.MakeRequest Exception : "}, {}},
      {"error status", Route::error(500), false, {"LuaGatewayAdapter.MakeRequest failed. "}, {"www.text"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.http().route("/version.gw", c.reply);
    // Each case gets a new adapter, so its result owes nothing to the case before.
    auto adapter = std::make_shared<LuaGatewayAdapter>();
    request(*adapter);
    EXPECT_EQ(adapter->Success(), c.succeeds);
    for (const auto& line : c.lines) EXPECT_TRUE(log.contains(line)) << line;
    for (const auto& line : c.absent) EXPECT_FALSE(log.contains(line)) << line;
    log.clear();
  }
  EXPECT_TRUE(std::regex_match(server.http().requests("/version.gw")[0].target, std::regex(R"(/version\.gw\?q=\d+)")));
}

}  // namespace
}  // namespace updatetest
