#include <gtest/gtest.h>

#include <filesystem>

#include "UpdateFixture.h"
#include "platform/http/Resume.h"
#include "shell/update/DownloadFileHandler.h"
#include "shell/update/HttpDownloadHelper.h"
#include "shell/update/WebDownloader.h"

namespace updatetest {
namespace {

namespace fs = std::filesystem;
using shell::DownloadFileHandler;
using shell::HttpDownloadHelper;
using shell::WebDownloader;
using testsupport::LoopbackServer;
using testsupport::Route;

// Gives each test its own world, log, directory and server. Members are destroyed in reverse
// order, so the server goes before the directory.
class DownloaderTest : public ::testing::Test {
 protected:
  engine::testing::World world;
  testsupport::LogCapture log;
  testsupport::TempDir dir;
  LoopbackServer server;
};

// ---- WebDownloader ----

TEST_F(DownloaderTest, WebDownloaderWritesTheFileAndThinsProgressNotifications) {
  const std::string body = randomBytes(400000, 1);
  // Pieces of 20000 bytes are 5 percent of the body each, so there is progress to report before
  // the end.
  server.route("/file", Route::trickle(body, 20000, 0.01));
  std::vector<int> notified;
  bool downloadingAtCompletion = false;
  int completions = 0;
  WebDownloader* self = nullptr;
  WebDownloader downloader([&](int p) { notified.push_back(p); },
                           [&](bool ok) {
                             EXPECT_TRUE(ok);
                             ++completions;
                             downloadingAtCompletion = self->downloading();
                           });
  // The completion callback reads the downloader through `self`, so the pointer must be set before
  // the download starts.
  self = &downloader;
  downloader.notifyDelta = 5;
  downloader.Download(server.url("/file"), dir / "file");
  EXPECT_TRUE(downloader.downloading());
  ASSERT_TRUE(stepUntil(world, [&] { return !downloader.downloading(); }));

  EXPECT_TRUE(downloader.finish());
  EXPECT_FALSE(downloader.exceptionError());
  EXPECT_EQ(downloader.progress(), 100);
  EXPECT_TRUE(readFile(dir / "file") == body);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(downloadingAtCompletion) << "downloading is cleared last";
  ASSERT_FALSE(notified.empty());
  EXPECT_EQ(notified.back(), 100);
  // With a delta of 5 a notification of 60 may be followed by 65 but not by 63.
  for (size_t i = 1; i < notified.size(); ++i) EXPECT_GE(notified[i] - notified[i - 1], 5);
  EXPECT_EQ(downloader.lastProgress(), 100);
}

TEST_F(DownloaderTest, WebDownloaderFailuresNeverBecomeFileContent) {
  const std::string body = randomBytes(50000, 2);
  struct Case {
    const char* name;
    Route reply;
    uint64_t maxBytes;
  };
  // The last case caps a body of 50000 bytes at 49999, so a single byte too many must already fail
  // the download.
  const std::vector<Case> cases = {
      {"error status", Route::error(404, "<html>not here</html>"), WebDownloader::kDefaultMaxBytes},
      {"truncated", Route::truncated(body.substr(0, 1000), body.size()), WebDownloader::kDefaultMaxBytes},
      {"stalled", Route::stalling(body, 1000, 5), WebDownloader::kDefaultMaxBytes},
      {"over its cap", Route::ok(body), body.size() - 1},
  };
  WebDownloader downloader;
  // Shorter than the 5 given to the stalling route, so the downloader gives up before the server
  // goes on.
  downloader.stallTimeoutSeconds = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts an earlier file in place for each case. A failed download may leave it, remove it or
    // leave a part of the new one, but neither the error page nor the whole body may stand there.
    writeFile(dir / "target", "previous");
    server.route("/file", c.reply);
    downloader.Download(server.url("/file"), dir / "target", c.maxBytes);
    ASSERT_TRUE(stepUntil(world, [&] { return !downloader.downloading(); }));
    EXPECT_FALSE(downloader.finish());
    ASSERT_TRUE(downloader.exceptionError());
    EXPECT_FALSE(downloader.exceptionError()->empty());
    EXPECT_NE(readFile(dir / "target"), "<html>not here</html>");
    EXPECT_FALSE(readFile(dir / "target") == body);
  }

  // The same downloader starts afresh for the next file.
  server.route("/file", Route::ok(body));
  downloader.Download(server.url("/file"), dir / "target");
  // Read before any frame is stepped: starting a download must itself clear the progress and the
  // result of the one before.
  EXPECT_EQ(downloader.progress(), 0);
  EXPECT_FALSE(downloader.finish());
  ASSERT_TRUE(stepUntil(world, [&] { return !downloader.downloading(); }));
  EXPECT_TRUE(downloader.finish());
  EXPECT_FALSE(downloader.exceptionError());
  EXPECT_TRUE(readFile(dir / "target") == body);
}

TEST_F(DownloaderTest, WebDownloaderRefusesAnUntrustedCertificate) {
  // No trusted issuer vouches for a self-signed certificate, so the connection has to fail before
  // any content arrives, and not even an empty file may be left.
  LoopbackServer https(LoopbackServer::Scheme::HttpsSelfSigned);
  https.route("/file", Route::ok("secret"));
  WebDownloader downloader;
  downloader.Download(https.url("/file"), dir / "file");
  ASSERT_TRUE(stepUntil(world, [&] { return !downloader.downloading(); }));
  EXPECT_FALSE(downloader.finish());
  EXPECT_TRUE(downloader.exceptionError());
  EXPECT_FALSE(fs::exists(dir / "file"));
}

// ---- DownloadFileHandler ----

TEST_F(DownloaderTest, TemporaryNamesDropOnlyTheLastExtension) {
  // Only ".zip" goes from "a.b.zip", and a query goes together with the extension. A leading dot
  // does not start an extension, and "x.temp" gets a second ".temp", so that the temporary file is
  // not the target itself.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a.b.zip", "a.b.temp"}, {"app.apk", "app.temp"}, {"app.apk?r=123", "app.temp"},
      {"plain", "plain.temp"}, {".hidden", ".hidden.temp"}, {"x.temp", "x.temp.temp"},
  };
  for (const auto& [name, temporary] : cases) EXPECT_EQ(DownloadFileHandler::TemporaryName(name), temporary) << name;
}

// What the first reply of an interrupted download said, kept beside its temporary file.
void guard(const std::string& temporaryPath, uint64_t total) {
  http::ResumeGuard::write(http::guardPathOf(temporaryPath), http::ResumeGuard{"\"v1\"", total});
}

TEST_F(DownloaderTest, HandlerCountsTheBytesAlreadyOnDiskAndReplacesTheTarget) {
  writeFile(dir / "app.temp", std::string(1000, 'a'));
  guard(dir / "app.temp", 1500);
  writeFile(dir / "app.apk", "old version");
  DownloadFileHandler handler(dir.path(), "app.apk");
  EXPECT_EQ(handler.nowLength(), 1000);
  EXPECT_EQ(handler.downloadProgress(), 0.0);

  http::ResponseHead head;
  head.status = 206;
  head.headers.add("Content-Range", "bytes 1000-1499/1500");
  head.contentLength = 500;
  ASSERT_TRUE(handler.ReceiveHead(head));
  handler.ReceiveContentLength(500);
  EXPECT_EQ(handler.sumLength(), 1500);
  ASSERT_TRUE(handler.ReceiveData(std::string(500, 'b')));
  EXPECT_EQ(handler.downloadProgress(), 1.0);
  handler.CompleteContent();
  EXPECT_TRUE(handler.IsDone());
  EXPECT_EQ(readFile(dir / "app.apk"), std::string(1000, 'a') + std::string(500, 'b'));
  EXPECT_FALSE(fs::exists(dir / "app.temp"));
}

TEST_F(DownloaderTest, HandlerRefusesRepliesThatDoNotContinueTheFile) {
  struct Case {
    const char* name;
    long status;
    std::string contentRange;
    bool accepted;
    int64_t nowLength;  // after the head
  };
  const std::vector<Case> cases = {
      {"the rest", 206, "bytes 1000-1999/2000", true, 1000},
      {"another start", 206, "bytes 0-1999/2000", false, 1000},
      {"no range", 206, "", false, 1000},
      {"full reply", 200, "", true, 0},
      {"redirect", 302, "", false, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dir / "f.temp", std::string(1000, 'a'));
    guard(dir / "f.temp", 2000);
    DownloadFileHandler handler(dir.path(), "f.bin", 2500);
    http::ResponseHead head;
    head.status = c.status;
    if (!c.contentRange.empty()) head.headers.add("Content-Range", c.contentRange);
    EXPECT_EQ(handler.ReceiveHead(head), c.accepted);
    EXPECT_EQ(handler.nowLength(), c.nowLength);
    EXPECT_EQ(DownloadFileHandler::GetFileLength(dir / "f.temp"), c.nowLength);
  }
  // The cap holds whatever the reply announces.
  DownloadFileHandler capped(dir.path(), "g.bin", 100);
  EXPECT_TRUE(capped.ReceiveData(std::string(100, 'x')));
  EXPECT_FALSE(capped.ReceiveData("y"));
}

// ---- HttpDownloadHelper ----

class HttpDownloadHelperTest : public DownloaderTest {
 protected:
  // The timeout is static, so it is set before each test; one second keeps the stall case short.
  void SetUp() override { HttpDownloadHelper::stallTimeoutSeconds = 1; }
  // Tasks outlive the test that started them. One left running could still call the progress
  // function, which holds a pointer to this fixture.
  void TearDown() override { HttpDownloadHelper::StopDownload(); }

  // The file name comes from the last part of the URL: "/pkg/app.apk" ends up as "out/app.apk", by
  // way of "out/app.temp".
  engine::TaskHandle download(const std::string& path) {
    return HttpDownloadHelper::Download(server.url(path), dir / "out", [this](double p) { progress.push_back(p); });
  }
  bool runToEnd(const engine::TaskHandle& task) { return stepUntil(world, [&] { return task.isDone(); }); }
  // `index` counts the requests for this path from 0, so 1 is the second attempt. `at` throws if
  // there were fewer.
  std::string rangeOf(const std::string& path, size_t index) {
    return server.requests(path).at(index).header("Range").value_or("(none)");
  }

  const std::string body = randomBytes(60000, 3);
  std::vector<double> progress;
};

TEST_F(HttpDownloadHelperTest, FreshDownloadAsksForEverythingAndEndsWithOneExactly) {
  auto reply = Route::trickle(body, 10000, 0.01);
  reply.ranges = true;
  server.route("/pkg/app.apk", reply);
  auto task = download("/pkg/app.apk");
  ASSERT_TRUE(runToEnd(task));
  // A fresh download sends a range too; it starts at the length of the temporary file, here 0.
  EXPECT_EQ(rangeOf("/pkg/app.apk", 0), "bytes=0-");
  EXPECT_TRUE(readFile(dir / "out/app.apk") == body);
  EXPECT_FALSE(fs::exists(dir / "out/app.temp"));
  ASSERT_FALSE(progress.empty());
  // 1.0 means success and must come once, at the end. Partial progress that reached 1.0 would
  // announce a finished file too early.
  EXPECT_EQ(std::count(progress.begin(), progress.end(), 1.0), 1);
  EXPECT_EQ(progress.back(), 1.0);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(HttpDownloadHelperTest, InterruptedDownloadResumesFromTheTemporaryFile) {
  auto reply = Route::trickle(body, 10000, 0.01);
  reply.ranges = true;
  server.route("/app.apk", reply);
  writeFile(dir / "out/app.temp", body.substr(0, 5000));
  guard(dir / "out/app.temp", body.size());
  auto task = download("/app.apk");
  ASSERT_TRUE(runToEnd(task));
  EXPECT_EQ(rangeOf("/app.apk", 0), "bytes=5000-");
  EXPECT_TRUE(readFile(dir / "out/app.apk") == body);
  // 0 until the reply announces its length, then counted from the bytes already on disk.
  auto first = std::find_if(progress.begin(), progress.end(), [](double p) { return p > 0; });
  ASSERT_NE(first, progress.end());
  EXPECT_GE(*first, 5000.0 / 60000.0);
}

TEST_F(HttpDownloadHelperTest, ATemporaryFileWithoutItsGuardStartsOver) {
  // Bytes of another file (an older build's, or a guard lost): appending the rest would splice two files.
  const std::string other = randomBytes(5000, 77);
  for (const bool guardLost : {false, true}) {
    SCOPED_TRACE(guardLost);
    HttpDownloadHelper::StopDownload();
    fs::remove_all(dir / "out");
    writeFile(dir / "out/app.temp", other);
    if (guardLost) writeFile(dir / "out/app.temp.validator", "");
    server.route("/app.apk", Route::file(body));
    const size_t before = server.requests("/app.apk").size();
    auto task = download("/app.apk");
    ASSERT_TRUE(runToEnd(task));
    EXPECT_EQ(rangeOf("/app.apk", before), "bytes=0-");
    EXPECT_FALSE(server.requests("/app.apk").at(before).header("If-Range"));
    EXPECT_TRUE(readFile(dir / "out/app.apk") == body);
  }
}

TEST_F(HttpDownloadHelperTest, RepliesOtherThanTheRestOfTheFileAreHandledSoundly) {
  struct Case {
    const char* name;
    std::string onDisk;  // the temporary file before the download
    std::function<Route()> reply;
    bool completes;
    std::string temporaryAfter;  // when it does not complete
    std::optional<http::ResumeGuard> guard = std::nullopt;  // what the first reply said, kept beside the file
  };
  // The test server's validator of a body.
  const auto versionOf = [](const std::string& bytes) { return "\"" + std::to_string(std::hash<std::string>{}(bytes)) + "\""; };
  const http::ResumeGuard firstReply{versionOf(body), body.size()};
  const std::string older = randomBytes(60000, 99);
  const std::vector<Case> cases = {
      {"a full reply starts over", std::string(5000, 'x'), [&] { return Route::ok(body); }, true, "", firstReply},
      {"a complete file gets 416", body, [&] { return Route::file(body); }, true, "", firstReply},
      // Without the first reply's length and validator the bytes on disk prove nothing: the file comes again.
      {"a complete file without its guard", body, [&] { return Route::file(body); }, true, ""},
      {"a complete file of another length gets 416", body, [&] { return Route::file(body); }, false, body,
       http::ResumeGuard{versionOf(body), body.size() + 1}},
      {"a longer temporary file gets 416", body + "junk", [&] { return Route::file(body); }, false, body + "junk",
       firstReply},
      // The server changed the file between two attempts: If-Range brings the new one whole.
      {"a changed file starts over", older.substr(0, 5000), [&] { return Route::file(body); }, true, "",
       http::ResumeGuard{versionOf(older), older.size()}},
      {"a range from elsewhere", body.substr(0, 5000),
       [&] {
         auto r = Route::ok(body.substr(0, 100));
         r.status = 206;
         r.headers.emplace_back("Content-Range", "bytes 0-99/60000");
         return r;
       },
       false, body.substr(0, 5000), firstReply},
      {"an error status", body.substr(0, 5000), [] { return Route::error(503, "busy"); }, false, body.substr(0, 5000),
       firstReply},
      {"a stall", body.substr(0, 5000), [&] { auto r = Route::stalling(body, 30000, 5); r.ranges = true; return r; },
       false, body.substr(0, 35000), firstReply},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpDownloadHelper::StopDownload();
    fs::remove_all(dir / "out");
    progress.clear();
    writeFile(dir / "out/app.temp", c.onDisk);
    if (c.guard) http::ResumeGuard::write(dir / "out/app.temp.validator", *c.guard);
    server.route("/app.apk", c.reply());
    auto task = download("/app.apk");
    ASSERT_TRUE(runToEnd(task));
    ASSERT_FALSE(progress.empty());
    if (c.completes) {
      EXPECT_EQ(progress.back(), 1.0);
      EXPECT_TRUE(readFile(dir / "out/app.apk") == body);
      EXPECT_FALSE(fs::exists(dir / "out/app.temp"));
    } else {
      EXPECT_EQ(progress.back(), -1.0);
      EXPECT_EQ(std::count(progress.begin(), progress.end(), 1.0), 0);
      EXPECT_FALSE(fs::exists(dir / "out/app.apk"));
      EXPECT_EQ(DownloadFileHandler::GetFileLength(dir / "out/app.temp"), static_cast<int64_t>(c.temporaryAfter.size()));
      EXPECT_TRUE(readFile(dir / "out/app.temp") == c.temporaryAfter);
      EXPECT_TRUE(log.containsError("[HttpDownloadHelper._DoDownload] " + server.url("/app.apk") + " failed"));
    }
  }
}

TEST_F(HttpDownloadHelperTest, AFailedDownloadIsForgottenSoTheNextOneResumes) {
  auto truncated = Route::truncated(body.substr(0, 20000), body.size());
  truncated.headers.emplace_back("ETag", "\"v1\"");
  server.route("/app.apk", truncated);
  auto first = download("/app.apk");
  ASSERT_TRUE(runToEnd(first));
  EXPECT_EQ(progress.back(), -1.0);
  EXPECT_EQ(fs::file_size(dir / "out/app.temp"), 20000u);

  server.route("/app.apk", Route::file(body));
  auto second = download("/app.apk");
  EXPECT_FALSE(second == first);
  ASSERT_TRUE(runToEnd(second));
  EXPECT_EQ(rangeOf("/app.apk", 1), "bytes=20000-");
  EXPECT_TRUE(readFile(dir / "out/app.apk") == body);
}

TEST_F(HttpDownloadHelperTest, OneTaskPerUrlUntilStopped) {
  // Large enough for whole receive buffers to reach the disk before the end.
  const std::string body = randomBytes(1000000, 4);
  // The local `body` of 1000000 bytes hides the fixture's member of 60000 in this test.
  auto reply = Route::trickle(body, 50000, 0.01);
  reply.ranges = true;
  server.route("/app.apk", reply);
  auto first = download("/app.apk");
  std::vector<double> unused;
  // The second caller is given the running task, and its own progress function is never called:
  // `unused` is still empty at the end.
  auto again = HttpDownloadHelper::Download(server.url("/app.apk"), dir / "out", [&](double p) { unused.push_back(p); });
  EXPECT_TRUE(again == first);

  // Stopped halfway: the temporary file stays and the next download resumes from it.
  ASSERT_TRUE(stepUntil(world, [&] { return shell::DownloadFileHandler::GetFileLength(dir / "out/app.temp") > 0; }));
  HttpDownloadHelper::StopDownload();
  EXPECT_TRUE(first.isDone());
  // Measured after the stop, because the resumed request has to start at exactly this length.
  const auto kept = DownloadFileHandler::GetFileLength(dir / "out/app.temp");
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, static_cast<int64_t>(body.size()));
  world.step(5);

  auto resumed = download("/app.apk");
  EXPECT_FALSE(resumed == first);
  ASSERT_TRUE(runToEnd(resumed));
  EXPECT_EQ(rangeOf("/app.apk", 1), "bytes=" + std::to_string(kept) + "-");
  EXPECT_TRUE(readFile(dir / "out/app.apk") == body);

  // Done, and not stopped since: the old handle, and no new request.
  auto done = download("/app.apk");
  EXPECT_TRUE(done == resumed);
  EXPECT_EQ(server.requestCount("/app.apk"), 2u);
  EXPECT_TRUE(unused.empty());
}

TEST_F(HttpDownloadHelperTest, UnsafeFileNamesAreRefused) {
  // The first URL has an empty file name, and the second has "..", which would lead out of the
  // target directory. Both are refused at once, with an invalid handle and a single -1.0, before
  // any frame is stepped.
  for (const std::string& url : {server.url("/files/"), server.url("/files/..")}) {
    SCOPED_TRACE(url);
    progress.clear();
    auto task = HttpDownloadHelper::Download(url, dir / "out", [this](double p) { progress.push_back(p); });
    EXPECT_FALSE(task.valid());
    EXPECT_EQ(progress, std::vector<double>{-1.0});
  }
  EXPECT_TRUE(log.containsError("[HttpDownloadHelper.Download] refused file name"));
  EXPECT_EQ(server.requestCount("/files/"), 0u);
}

}  // namespace
}  // namespace updatetest
