/*
 * Drives http::Request against a loopback server that the tests script with routes, so replies,
 * delays, stalls and broken bodies are chosen per test. A request is set up first, then sent, and
 * its completion arrives on the main-thread queue, so a test must pump that queue before it reads
 * the result, status, body or error. Most tests do this through the fixture's fetch(); those that
 * look at a request in mid-flight create, send and pump it themselves. The server's request counts
 * then show what really reached the other end.
 */
#include "platform/http/Request.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "support/LogCapture.h"
#include "MainThreadPump.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace {

using http::Request;
using http::Result;
using testsupport::LoopbackServer;
using testsupport::pumpUntilDone;
using testsupport::Route;

// The fixed seed gives the same bytes on each run, so a failure can be repeated. The values cover
// the whole byte range, zero included, which would expose code that treats a body as a C string.
std::string randomBytes(size_t size) {
  std::mt19937 rng(1234);
  std::string bytes(size, '\0');
  for (auto& b : bytes) b = static_cast<char>(rng());
  return bytes;
}

// A file that can't be opened reads as an empty string, without an error, so a test that expects
// an empty or absent file has to check for existence separately.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is closed at the end of the statement, so the bytes are on file before the
// function returns. The default open mode replaces earlier content.
void writeAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The steady clock is not moved by changes to the system time, so the upper bounds on timeouts
// hold.
double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// GoogleTest builds a new fixture for each test, so routes, request counts and the temporary
// folder start fresh and don't leak from one test into the next.
class RequestTest : public ::testing::Test {
 protected:
  // Sends a GET for `path` on the loopback server and waits for its completion.
  std::shared_ptr<Request> fetch(const std::string& path, const std::function<void(Request&)>& setUp = {}) {
    auto request = Request::get(server.url(path));
    // The hook has to run before send(), because setters are refused on a request that was already
    // sent.
    if (setUp) setUp(*request);
    request->send();
    // EXPECT is used since the ASSERT macros can't return from a function with a result. If the
    // wait runs out, the caller still gets the request and its own checks fail as well.
    EXPECT_TRUE(pumpUntilDone(*request)) << path;
    return request;
  }

  LoopbackServer server;
  testsupport::TempDir dir;
};

TEST_F(RequestTest, GetsTextAndBytesWithStatusAndHeaders) {
  // 1 << 20 is 1,048,576 bytes, enough that the body won't arrive in a single small read.
  std::string binary = randomBytes(1 << 20);
  server.route("/hello", Route::ok("hello world"));
  server.route("/binary", Route::file(binary));

  auto text = fetch("/hello");
  EXPECT_TRUE(text->succeeded()) << text->error();
  EXPECT_EQ(text->statusCode(), 200);
  EXPECT_EQ(text->text(), "hello world");
  // "hello world" has 11 characters. One name is asked for in lower case and the next in mixed
  // case, and both have to be found.
  EXPECT_EQ(text->responseHeader("content-length"), "11");
  EXPECT_EQ(text->responseHeader("Content-Type"), "text/plain");
  EXPECT_TRUE(text->error().empty());

  auto bytes = fetch("/binary");
  ASSERT_TRUE(bytes->succeeded()) << bytes->error();
  // The size check must stop the test on a mismatch: the comparison below takes its length from
  // the received bytes alone and would run past the end of a shorter expected string.
  ASSERT_EQ(bytes->bytes().size(), binary.size());
  EXPECT_TRUE(std::equal(bytes->bytes().begin(), bytes->bytes().end(),
                         reinterpret_cast<const uint8_t*>(binary.data())));
  EXPECT_EQ(bytes->downloadedBytes(), binary.size());
  EXPECT_EQ(bytes->totalBytes(), binary.size());
  EXPECT_FLOAT_EQ(bytes->progress(), 1.0f);
}

TEST_F(RequestTest, SendsRequestHeaders) {
  server.route("/echo", Route::ok("ok"));
  auto request = fetch("/echo", [](Request& r) {
    r.setRequestHeader("X-Game-Token", "abc 123");
    r.setRequestHeader("Range", "bytes=0-");
  });
  ASSERT_TRUE(request->succeeded()) << request->error();
  auto received = server.requests("/echo");
  ASSERT_EQ(received.size(), 1u);
  // Sent as X-Game-Token and looked up in lower case, since header names don't depend on case. The
  // space inside the value must survive.
  EXPECT_EQ(received[0].header("x-game-token"), "abc 123");
  EXPECT_EQ(received[0].header("Range"), "bytes=0-");
}

TEST_F(RequestTest, RefusesHeadersThatWouldSplitTheRequest) {
  server.route("/echo", Route::ok("ok"));
  // A line break in the value would end the header and start a second one, a colon in the name
  // would end the name early, and an empty name can't form a header at all.
  for (auto [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"X-Evil", "a\r\nX-Injected: 1"}, {"X-Bad:Name", "v"}, {"", "v"}}) {
    // The refusal shows up as the result of the request, so it is still sent and pumped to
    // completion like any other.
    auto request = fetch("/echo", [&](Request& r) { r.setRequestHeader(name, value); });
    EXPECT_EQ(request->result(), Result::TransferError) << name;
    EXPECT_NE(request->error().find("Invalid request header"), std::string::npos) << request->error();
  }
  // A count of zero proves that the request was dropped before it went out, not answered and then
  // reported as failed.
  EXPECT_EQ(server.requestCount("/echo"), 0u);
}

TEST_F(RequestTest, ErrorStatusesFailWithTheStatusAndKeepTheBodyOutOfTheContent) {
  struct Case {
    int status;
    std::string statusLine;
  };
  for (const auto& c : std::vector<Case>{{404, "HTTP/1.1 404 Not Found"},
                                         {500, "HTTP/1.1 500 Internal Server Error"},
                                         {403, "HTTP/1.1 403 Forbidden"}}) {
    // The same path gets a new route on each pass, so the latest registration has to replace the
    // one before.
    server.route("/fail", Route::error(c.status, "<html>error page</html>"));

    auto inMemory = fetch("/fail");
    EXPECT_EQ(inMemory->result(), Result::HttpError);
    EXPECT_FALSE(inMemory->succeeded());
    EXPECT_EQ(inMemory->statusCode(), c.status);
    // The error is the status line as the server sent it, not a text made up from the number.
    EXPECT_EQ(inMemory->error(), c.statusLine);
    EXPECT_EQ(inMemory->text(), "<html>error page</html>");  // there to be logged, not taken as content

    std::string target = dir / "saved.bin";
    // With known content in place, the check below can tell an untouched file from one that was
    // truncated or overwritten.
    writeAll(target, "previous content");
    auto toFile = fetch("/fail", [&](Request& r) { r.saveToFile(target); });
    EXPECT_EQ(toFile->result(), Result::HttpError);
    EXPECT_EQ(toFile->statusCode(), c.status);
    EXPECT_EQ(readAll(target), "previous content") << "an error page must not land in the file";
  }
}

TEST_F(RequestTest, WholeRequestTimeOut) {
  Route slow = Route::ok("late");
  // 20 seconds is far beyond both the timeout of 1 second and the bound of 5, so finishing in time
  // can't be due to the reply.
  slow.delaySeconds = 20;
  server.route("/slow", slow);
  auto start = std::chrono::steady_clock::now();
  auto request = fetch("/slow", [](Request& r) { r.setTimeout(1); });
  EXPECT_EQ(request->result(), Result::TimedOut);
  EXPECT_FALSE(request->error().empty());
  EXPECT_LT(secondsSince(start), 5.0);
}

TEST_F(RequestTest, StalledTransferFailsButASlowOneDoesNot) {
  // 100 of the 1000 bytes come before the silence, so the headers are in and the status is 200
  // when the stall limit strikes.
  server.route("/stall", Route::stalling(std::string(1000, 's'), 100, 20));
  // 600 bytes in pieces of 100 make six pieces with five pauses of 0.3 s between them.
  server.route("/trickle", Route::trickle(std::string(600, 't'), 100, 0.3));

  auto start = std::chrono::steady_clock::now();
  auto stalled = fetch("/stall", [](Request& r) { r.setStallTimeout(1); });
  EXPECT_EQ(stalled->result(), Result::TimedOut);
  EXPECT_NE(stalled->error().find("stalled"), std::string::npos) << stalled->error();
  EXPECT_EQ(stalled->statusCode(), 200);
  EXPECT_LT(secondsSince(start), 5.0);

  // 1.5 s in all, but never more than 0.3 s without a byte.
  auto slow = fetch("/trickle", [](Request& r) { r.setStallTimeout(1); });
  // The transfer takes longer than the 1 second limit as a whole, so it passes only if the limit
  // is measured from the last byte received and not from the start.
  EXPECT_TRUE(slow->succeeded()) << slow->error();
  EXPECT_EQ(slow->text(), std::string(600, 't'));
}

TEST_F(RequestTest, StallBeforeAnyResponseFailsToo) {
  Route silent = Route::ok("never");
  silent.delaySeconds = 20;
  server.route("/silent", silent);
  // The stall limit must also run while waiting for the first byte, or a server that accepts the
  // connection and stays silent would hold the request for 20 seconds.
  auto request = fetch("/silent", [](Request& r) { r.setStallTimeout(1); });
  EXPECT_EQ(request->result(), Result::TimedOut);
  // No status line was received, so the status stays 0.
  EXPECT_EQ(request->statusCode(), 0);
}

TEST_F(RequestTest, TruncatedBodyIsAnError) {
  // The reply announces 2000 bytes and ends after 500. The status of 200 arrived intact and is
  // kept, so a status alone doesn't prove a complete body.
  server.route("/short", Route::truncated(std::string(500, 'x'), 2000));
  auto request = fetch("/short");
  EXPECT_EQ(request->result(), Result::TransferError);
  EXPECT_FALSE(request->error().empty());
  EXPECT_EQ(request->statusCode(), 200);
}

TEST_F(RequestTest, ByteLimitIsEnforcedWhileReceiving) {
  // A chunked reply carries no total length, so the limit can be applied only by counting bytes as
  // they come in.
  Route unannounced = Route::ok(std::string(5000, 'c'));
  unannounced.chunked = true;
  server.route("/announced", Route::ok(std::string(5000, 'a')));
  server.route("/chunked", unannounced);

  struct Case {
    std::string path;
    uint64_t limit;
    Result expected;
  };
  // The limit is inclusive: a body of 5000 bytes passes with a limit of 5000 and fails with 4999,
  // whether or not its length was announced.
  for (const auto& c : std::vector<Case>{{"/announced", 4999, Result::DataError},
                                         {"/chunked", 4999, Result::DataError},
                                         {"/announced", 5000, Result::Success},
                                         {"/chunked", 5000, Result::Success}}) {
    auto request = fetch(c.path, [&](Request& r) { r.setByteLimit(c.limit); });
    EXPECT_EQ(request->result(), c.expected) << c.path << " " << c.limit << ": " << request->error();
    if (c.expected == Result::DataError) {
      EXPECT_NE(request->error().find("limit of 4999 bytes"), std::string::npos) << request->error();
      // The part received before the limit was hit must not be left behind as if it were the
      // content.
      EXPECT_TRUE(request->text().empty());
    } else {
      EXPECT_EQ(request->text().size(), 5000u);
    }
  }
}

TEST_F(RequestTest, SavesTheBodyToAFileTruncatingOrAppending) {
  std::string body = randomBytes(300000);
  server.route("/file", Route::file(body));
  std::string target = dir / "download.temp";

  // These 38 bytes must vanish. If they were kept, the file would hold 300,038 bytes and differ
  // from the body.
  writeAll(target, "old bytes that are longer than nothing");
  auto truncating = fetch("/file", [&](Request& r) { r.saveToFile(target, http::FileMode::Truncate); });
  ASSERT_TRUE(truncating->succeeded()) << truncating->error();
  // A body saved to a file is not also held in memory.
  EXPECT_TRUE(truncating->text().empty());
  EXPECT_EQ(readAll(target), body);

  // Resuming: the first 1000 bytes are there, the server sends the rest as a range.
  writeAll(target, body.substr(0, 1000));
  // The range asks for offsets 1000 to 299999, which is 299,000 bytes. Appended to the 1000
  // already there, they make up the full 300,000.
  auto appending = fetch("/file", [&](Request& r) {
    r.setRequestHeader("Range", "bytes=1000-");
    r.saveToFile(target, http::FileMode::Append);
  });
  ASSERT_TRUE(appending->succeeded()) << appending->error();
  // The status matters when appending: a plain 200 would mean the whole body was sent again and
  // now follows the first 1000 bytes.
  EXPECT_EQ(appending->statusCode(), 206);
  EXPECT_EQ(readAll(target), body);

  // The parent folder doesn't exist and is not created on the way. The error has to name the path,
  // so that the log tells which file could not be written.
  auto unwritable = fetch("/file", [&](Request& r) { r.saveToFile(dir / "missing-folder/file"); });
  EXPECT_EQ(unwritable->result(), Result::DataError);
  EXPECT_NE(unwritable->error().find("missing-folder/file"), std::string::npos) << unwritable->error();
}

TEST_F(RequestTest, EmptyBodyStillCreatesTheFile) {
  server.route("/empty", Route::ok(""));
  std::string target = dir / "empty.bin";
  // No body bytes arrive, so the file can't depend on a first write to be created.
  auto request = fetch("/empty", [&](Request& r) { r.saveToFile(target); });
  ASSERT_TRUE(request->succeeded()) << request->error();
  EXPECT_TRUE(std::filesystem::exists(target));
  EXPECT_EQ(std::filesystem::file_size(target), 0u);
}

TEST_F(RequestTest, RangeRepliesOfTheLoopbackServer) {
  std::string body = "0123456789";
  server.route("/ranged", Route::file(body));
  // This route answers with the full body and status 200 whatever range is asked for, as servers
  // without range support do.
  server.route("/ignores", Route::ok(body));
  struct Case {
    std::string path;
    std::string range;
    Result result;
    long status;
    std::string text;
    // No value means the header must be absent from the reply, which differs from being present
    // and empty.
    std::optional<std::string> contentRange;
  };
  for (const auto& c : std::vector<Case>{
           {"/ranged", "bytes=4-", Result::Success, 206, "456789", "bytes 4-9/10"},
           {"/ranged", "bytes=2-3", Result::Success, 206, "23", "bytes 2-3/10"},
           {"/ranged", "bytes=10-", Result::HttpError, 416, "", "bytes */10"},
           {"/ranged", "bytes=99-", Result::HttpError, 416, "", "bytes */10"},
           {"/ignores", "bytes=4-", Result::Success, 200, body, std::nullopt},
       }) {
    auto request = fetch(c.path, [&](Request& r) { r.setRequestHeader("Range", c.range); });
    EXPECT_EQ(request->result(), c.result) << c.path << " " << c.range;
    EXPECT_EQ(request->statusCode(), c.status) << c.path << " " << c.range;
    EXPECT_EQ(request->text(), c.text) << c.path << " " << c.range;
    EXPECT_EQ(request->responseHeader("Content-Range"), c.contentRange) << c.path << " " << c.range;
  }
}

TEST_F(RequestTest, LoopbackServerServesAFolderAndPerRequestRoutes) {
  std::filesystem::create_directories(dir / "android2/bundle");
  writeAll(dir / "android2/bundle/ui.123", "bundle bytes");
  server.serveFolder(dir.path());
  int attempts = 0;
  // The handler runs anew for each request. The counter is raised before the comparison, so calls
  // one and two give 503 and the third succeeds.
  server.route("/flaky", [&](const testsupport::ReceivedRequest&) {
    return ++attempts < 3 ? Route::error(503) : Route::ok("third time");
  });

  // Offset 7 of "bundle bytes" is the b of the second word, so files from a folder honour ranges
  // too.
  auto file = fetch("/android2/bundle/ui.123", [](Request& r) { r.setRequestHeader("Range", "bytes=7-"); });
  EXPECT_EQ(file->statusCode(), 206);
  EXPECT_EQ(file->text(), "bytes");
  EXPECT_EQ(fetch("/android2/bundle/absent")->statusCode(), 404);
  // %2e%2e stands for "..", and resolving it would lead back to the file that exists. The 404
  // therefore shows that the server refuses such a path.
  EXPECT_EQ(fetch("/android2/%2e%2e/android2/bundle/ui.123")->statusCode(), 404);  // curl keeps it encoded

  std::vector<long> statuses;
  for (int i = 0; i < 3; ++i) statuses.push_back(fetch("/flaky")->statusCode());
  EXPECT_EQ(statuses, (std::vector<long>{503, 503, 200}));
  EXPECT_EQ(server.requestCount("/flaky"), 3u);
}

TEST_F(RequestTest, ProgressRisesToOne) {
  server.route("/trickle", Route::trickle(std::string(4000, 'p'), 1000, 0.15));
  // Not sent through fetch(), because progress has to be sampled while the body is still arriving.
  auto request = Request::get(server.url("/trickle"));
  request->send();
  std::vector<float> seen;
  ASSERT_TRUE(testsupport::pumpUntil([&] {
    // Progress is sampled before isDone() is asked, so the pass that ends the loop also records
    // the final value. Repeats are skipped.
    if (seen.empty() || seen.back() != request->progress()) seen.push_back(request->progress());
    return request->isDone();
  }));
  ASSERT_TRUE(request->succeeded()) << request->error();
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_FLOAT_EQ(seen.back(), 1.0f);
  // The body comes in four pieces of 1000 bytes, which leaves time to see values between the start
  // and the end.
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0.0f && p < 1.0f; }))
      << "no progress between 0 and 1 was seen";
  EXPECT_EQ(request->downloadedBytes(), 4000u);
}

TEST_F(RequestTest, RedirectsAreFollowedAFewTimesAndOnlyToTheWeb) {
  // Each /hopN points to the next one, so a request for /hopN needs 7 - N redirects to arrive at
  // /hop7.
  for (int i = 0; i < 7; ++i) {
    server.route("/hop" + std::to_string(i), Route::redirect(server.url("/hop" + std::to_string(i + 1))));
  }
  server.route("/hop7", Route::ok("arrived"));
  server.route("/to-ftp", Route::redirect("ftp://127.0.0.1/file"));
  server.route("/to-file", Route::redirect("file:///etc/hostname"));
  server.route("/relative", Route::redirect("/hop7", 301));

  // Goes 4, 5, 6, 7, which also leaves one request on each of these four routes. The counts below
  // build on that.
  auto threeHops = fetch("/hop4");
  EXPECT_TRUE(threeHops->succeeded()) << threeHops->error();
  EXPECT_EQ(threeHops->text(), "arrived");
  EXPECT_EQ(threeHops->statusCode(), 200);

  // The location has no scheme or host, so it must be resolved against the address that was asked
  // for. It adds the second request to /hop7.
  auto relative = fetch("/relative");
  EXPECT_EQ(relative->text(), "arrived");

  size_t sixthHops = server.requestCount("/hop6");
  auto tooMany = fetch("/hop0");  // seven redirects
  EXPECT_EQ(tooMany->result(), Result::TransferError);
  // One request came from the three hops above and one from here: the fifth redirect leads to
  // /hop5, and the sixth, to /hop6, is not followed.
  EXPECT_EQ(server.requestCount("/hop5"), 2u);
  EXPECT_EQ(server.requestCount("/hop6"), sixthHops) << "followed more than five redirects";

  // A web server must not be able to send the client to another protocol or to a file on the
  // device.
  for (const auto* path : {"/to-ftp", "/to-file"}) {
    auto refused = fetch(path);
    EXPECT_EQ(refused->result(), Result::TransferError) << path;
    EXPECT_TRUE(refused->text().empty()) << path;
  }

  // With no redirects allowed, the 302 itself is the reply. /hop7 keeps its two earlier requests,
  // from the three hops and the relative redirect.
  auto notFollowed = fetch("/hop6", [](Request& r) { r.setMaxRedirects(0); });
  EXPECT_EQ(notFollowed->statusCode(), 302);
  EXPECT_EQ(server.requestCount("/hop7"), 2u);
}

TEST_F(RequestTest, AbortCompletesAtOnceAsAborted) {
  // The server goes silent for 20 seconds after ten bytes, so the request can't finish by itself
  // while the test runs.
  server.route("/stall", Route::stalling(std::string(1000, 's'), 10, 20));
  auto request = Request::get(server.url("/stall"));
  int completions = 0;
  request->onCompleted([&] { ++completions; });
  request->send();
  // Waiting for the status makes sure that the abort hits a transfer under way and not one still
  // connecting.
  ASSERT_TRUE(testsupport::pumpUntil([&] { return request->statusCode() == 200; }));

  request->abort();
  // Nothing is pumped between abort() and these checks: the completion callback has to run inside
  // abort() itself, unlike other completions, which wait for the queue.
  EXPECT_TRUE(request->isDone());
  EXPECT_EQ(request->result(), Result::Aborted);
  EXPECT_EQ(completions, 1);
  // Messages already queued when the abort came get their chance here, and must neither change the
  // result nor call back again.
  testsupport::pumpFor(0.2);
  EXPECT_EQ(request->result(), Result::Aborted);
  EXPECT_EQ(completions, 1);
}

TEST_F(RequestTest, ReleasedRequestNeverCompletes) {
  server.route("/soon", Route::trickle(std::string(300, 'r'), 100, 0.1));
  auto request = Request::get(server.url("/soon"));
  bool completed = false;
  request->onCompleted([&] { completed = true; });
  request->send();
  request->release();
  // The three pieces are sent well within 0.6 seconds, so a completion that was still going to be
  // delivered would show up in this time.
  testsupport::pumpFor(0.6);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(request->isDone());
}

TEST_F(RequestTest, DestroyingARequestInFlightIsSafe) {
  server.route("/trickle", Route::trickle(std::string(300, 'd'), 50, 0.05));
  {
    auto request = Request::get(server.url("/trickle"));
    request->send();
    // Waits for the first bytes, so that leaving the block drops the request in the middle of its
    // body.
    testsupport::pumpUntil([&] { return request->downloadedBytes() > 0; });
  }
  testsupport::pumpFor(0.5);  // messages of the dead request are dropped

  // The client goes on serving others.
  auto next = fetch("/trickle");
  EXPECT_TRUE(next->succeeded()) << next->error();
}

TEST_F(RequestTest, ReadsLocalFilesByUrlAndPlainPath) {
  // The name holds characters that have a meaning in URLs. A plain path takes them literally,
  // while the URL below has to carry them percent-encoded.
  std::string name = "package dir/check list?#%.txt";
  std::filesystem::create_directories(dir / "package dir");
  writeAll(dir / name, "shipped");

  auto byPath = Request::get(dir / name);
  auto byUrl = Request::get("file://" + dir.path() + "/package%20dir/check%20list%3F%23%25.txt");
  auto missing = Request::get(dir / "package dir/absent");
  // All three are sent before any is waited for, so local reads are also checked side by side.
  for (auto* r : {byPath.get(), byUrl.get(), missing.get()}) r->send();
  for (auto* r : {byPath.get(), byUrl.get(), missing.get()}) ASSERT_TRUE(pumpUntilDone(*r));

  for (auto* r : {byPath.get(), byUrl.get()}) {
    EXPECT_TRUE(r->succeeded()) << r->url() << ": " << r->error();
    EXPECT_EQ(r->text(), "shipped");
    // Reading a file involves no HTTP exchange, so success has to be judged by the result and not
    // by a status of 200.
    EXPECT_EQ(r->statusCode(), 0);
    EXPECT_FLOAT_EQ(r->progress(), 1.0f);
  }
  EXPECT_EQ(missing->result(), Result::TransferError);
  EXPECT_FALSE(missing->error().empty());
}

TEST_F(RequestTest, UnsupportedAddressesFailThroughTheQueue) {
  for (const auto* url : {"ftp://127.0.0.1/x", "gopher://127.0.0.1/", "file://otherhost/etc/hostname", ""}) {
    auto request = Request::get(url);
    request->send();
    // The address is known to be bad at once, yet send() must return first, so that a caller never
    // sees its request complete in the middle of the call.
    EXPECT_FALSE(request->isDone()) << "completion belongs to the main-thread queue";
    ASSERT_TRUE(pumpUntilDone(*request)) << url;
    EXPECT_EQ(request->result(), Result::TransferError) << url;
    EXPECT_NE(request->error().find("Unsupported address"), std::string::npos) << request->error();
  }
}

TEST_F(RequestTest, SetUpAfterSendIsRefusedWithALogLine) {
  server.route("/hello", Route::ok("hello"));
  // Has to exist before the refused calls, as it collects what is logged from here on.
  testsupport::LogCapture log;
  auto request = Request::get(server.url("/hello"));
  request->send();
  request->setTimeout(3);
  request->send();
  EXPECT_TRUE(log.containsError("[http.Request.setTimeout] the request was already sent"));
  EXPECT_TRUE(log.containsError("[http.Request.send] the request was already sent"));
  ASSERT_TRUE(pumpUntilDone(*request));
  // The late setter must leave the option at 0, and the second send() must not put another request
  // on the wire.
  EXPECT_EQ(request->options().timeoutSeconds, 0);
  EXPECT_EQ(server.requestCount("/hello"), 1u);
}

TEST(RequestShutdownTest, ARequestInFlightHeldInAStaticIsSafeAtExit) {
  // Made before the client, so it is destroyed after it when the process exits.
  static std::shared_ptr<Request> held;
  // Being static, the server outlives the test body and keeps the stalled connection open. What is
  // tested happens after the last line: the process has to exit without crashing.
  static LoopbackServer server;
  server.route("/stall", Route::stalling(std::string(1000, 's'), 10, 30));
  held = Request::get(server.url("/stall"));
  held->send();
  ASSERT_TRUE(testsupport::pumpUntil([&] { return held->statusCode() == 200; }));
}

TEST(RequestTlsTest, AServerWithAnUntrustedCertificateIsRefused) {
  LoopbackServer tls(LoopbackServer::Scheme::HttpsSelfSigned);
  tls.route("/secret", Route::ok("must not arrive"));
  auto request = Request::get(tls.url("/secret"));
  request->send();
  ASSERT_TRUE(pumpUntilDone(*request));
  EXPECT_EQ(request->result(), Result::TransferError);
  EXPECT_NE(request->error().find("certificate"), std::string::npos) << request->error();
  EXPECT_TRUE(request->text().empty());
  // The connection is refused during the TLS handshake, before any HTTP is sent, so the server
  // never sees the path or the headers.
  EXPECT_EQ(tls.requestCount("/secret"), 0u);
}

TEST_F(RequestTest, ConnectionRefusedIsATransferError) {
  // The port is read while the server still runs. Once it has stopped, connecting to that port is
  // refused.
  int port = server.port();
  server.stop();
  auto request = Request::get("http://127.0.0.1:" + std::to_string(port) + "/gone");
  request->send();
  ASSERT_TRUE(pumpUntilDone(*request));
  EXPECT_EQ(request->result(), Result::TransferError);
  EXPECT_EQ(request->statusCode(), 0);
}

}  // namespace
