/*
 * Checks fetches that block the calling thread and return the result directly, for local files, a
 * loopback web server and an unsupported scheme. Each test looks at the result code together with
 * the body, status or error text, because several failures share one code and differ only in the
 * text.
 */
#include "platform/http/Fetch.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/engine/MainThread.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace {

using http::fetchBlocking;
using http::Result;
using testsupport::Route;

// Nothing drains the main-thread queue here: a blocking fetch must not need the frame loop.
class FetchTest : public ::testing::Test {
 protected:
  testsupport::LoopbackServer server;
  testsupport::TempDir dir;
};

TEST_F(FetchTest, ReadsLocalFilesByPathAndUrl) {
  // The length 18 is given because the text holds a zero byte: 13 characters, the zero, then 4
  // more. A body cut at the zero would fail the comparison. The temporary stream closes at the end
  // of this statement, so the file is complete before it is read.
  std::ofstream(dir / "checklist", std::ios::binary) << std::string("{\"Version\":3}\0tail", 18);
  for (const auto& address : {dir / "checklist", "file://" + dir.path() + "/checklist"}) {
    auto result = fetchBlocking(address);
    EXPECT_TRUE(result.ok()) << address << ": " << result.error;
    EXPECT_EQ(result.body, std::string("{\"Version\":3}\0tail", 18));
    // No HTTP exchange takes place for a file, so the status stays 0 even on success.
    EXPECT_EQ(result.status, 0);
  }
  http::RequestOptions capped;
  // The file has 18 bytes, so a limit of 10 must fail the fetch.
  capped.byteLimit = 10;
  EXPECT_EQ(fetchBlocking(dir / "checklist", capped).result, Result::DataError);
}

TEST_F(FetchTest, MissingLocalFilesAndFoldersGiveNothing) {
  for (const auto& address : {dir / "absent", dir.path(), "file://" + dir.path() + "/absent"}) {
    auto result = fetchBlocking(address);
    EXPECT_EQ(result.result, Result::TransferError) << address;
    EXPECT_TRUE(result.body.empty());
    EXPECT_NE(result.error.find("Cannot read file"), std::string::npos) << result.error;
  }
}

TEST_F(FetchTest, FetchesFromTheWebWithoutTheFrameLoop) {
  server.route("/gateway", Route::ok("{\"resVersion\":7}"));
  server.route("/missing", Route::error(404, "nope"));
  auto found = fetchBlocking(server.url("/gateway"));
  EXPECT_TRUE(found.ok()) << found.error;
  EXPECT_EQ(found.status, 200);
  EXPECT_EQ(found.body, "{\"resVersion\":7}");

  auto missing = fetchBlocking(server.url("/missing"));
  EXPECT_EQ(missing.result, Result::HttpError);
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.error, "HTTP/1.1 404 Not Found");

  Route slow = Route::ok("late");
  // The reply is held for 20 s against a limit of 1 s, so the timeout has to come first.
  slow.delaySeconds = 20;
  server.route("/slow", slow);
  http::RequestOptions quick;
  quick.timeoutSeconds = 1;
  auto timedOut = fetchBlocking(server.url("/slow"), quick);
  EXPECT_EQ(timedOut.result, Result::TimedOut);

  EXPECT_EQ(engine::MainThread::pending(), 0u) << "a blocking fetch posts nothing to the main thread";
}

TEST_F(FetchTest, RefusesOtherSchemes) {
  auto result = fetchBlocking("ftp://127.0.0.1/file");
  EXPECT_EQ(result.result, Result::TransferError);
  EXPECT_NE(result.error.find("Unsupported address"), std::string::npos);
}

}  // namespace
