/*
 * Downloads from a loopback server into a receiver and checks which calls it gets, in what order
 * and with which bytes. Each test sets up a route, attaches a recording receiver to a request and
 * drains the main-thread queue until the request is done. One test leaves the queue undrained for
 * a while first, to see the transfer held back.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/http/DownloadReceiver.h"
#include "platform/http/Request.h"
#include "MainThreadPump.h"
#include "support/LoopbackServer.h"

namespace {

using http::Request;
using http::Result;
using testsupport::LoopbackServer;
using testsupport::pumpUntilDone;
using testsupport::Route;

// Records everything it is handed, and can refuse at a given point.
class RecordingReceiver : public http::DownloadReceiver {
 public:
  using DownloadReceiver::DownloadReceiver;

  bool ReceiveHead(const http::ResponseHead& head) override {
    calls.push_back("head " + std::to_string(head.status));
    return acceptHead;
  }
  void ReceiveContentLength(uint64_t length) override { calls.push_back("length " + std::to_string(length)); }
  bool ReceiveData(std::string_view chunk) override {
    // Runs of chunks collapse into one entry, so the expected order of calls does not depend on
    // how the body is split.
    if (calls.empty() || calls.back() != "data") calls.push_back("data");
    chunkSizes.push_back(chunk.size());
    data.append(chunk);
    // The chunk that reaches the limit is stored before the refusal: with stopAfter 3000 and
    // chunks of 1000, the first two return true and the third returns false.
    return data.size() < stopAfter;
  }
  void CompleteContent() override { calls.push_back("complete"); }

  bool acceptHead = true;
  // The largest size_t value, so a receiver does not stop unless a test lowers it.
  size_t stopAfter = static_cast<size_t>(-1);
  std::vector<std::string> calls;
  std::vector<size_t> chunkSizes;
  std::string data;
};

std::string randomBytes(size_t size) {
  // The fixed seed makes the body the same on each run.
  std::mt19937 rng(99);
  std::string bytes(size, '\0');
  for (auto& b : bytes) b = static_cast<char>(rng());
  return bytes;
}

class ReceiverTest : public ::testing::Test {
 protected:
  // Waits up to ten seconds and returns the request whether it succeeded or not; callers check the
  // result.
  std::shared_ptr<Request> fetch(const std::string& path, std::shared_ptr<RecordingReceiver> receiver) {
    auto request = Request::get(server.url(path));
    request->setReceiver(receiver);
    request->send();
    EXPECT_TRUE(pumpUntilDone(*request)) << path;
    return request;
  }

  LoopbackServer server;
};

TEST_F(ReceiverTest, HandsTheBodyOverInChunksOfAtMostTheBufferSize) {
  std::string body = randomBytes(5 * http::kDefaultReceiveBufferSize + 777);
  server.route("/big", Route::file(body));
  auto receiver = std::make_shared<RecordingReceiver>();
  auto request = fetch("/big", receiver);

  ASSERT_TRUE(request->succeeded()) << request->error();
  EXPECT_EQ(receiver->data, body);
  EXPECT_TRUE(request->text().empty()) << "a receiver's body is not also kept in memory";
  // Equality proves two things: no chunk is larger than the buffer, and at least one fills it.
  EXPECT_EQ(*std::max_element(receiver->chunkSizes.begin(), receiver->chunkSizes.end()),
            http::kDefaultReceiveBufferSize);
  std::vector<std::string> expected{"head 200", "length " + std::to_string(body.size()), "data", "complete"};
  EXPECT_EQ(receiver->calls, expected);
}

TEST_F(ReceiverTest, ASlowMainThreadHoldsTheTransferBackWithoutLosingBytes) {
  std::string body = randomBytes(3 << 20);
  server.route("/big", Route::file(body));
  auto receiver = std::make_shared<RecordingReceiver>(4096);
  auto request = Request::get(server.url("/big"));
  request->setReceiver(receiver);
  request->send();
  // Frames far apart: the client pauses the transfer instead of queueing the whole body.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The body is 3 MiB, which takes at least 768 chunks of 4096 bytes, far more than the queue may
  // hold here.
  EXPECT_LT(engine::MainThread::pending(), 64u);
  ASSERT_TRUE(pumpUntilDone(*request, 30));
  ASSERT_TRUE(request->succeeded()) << request->error();
  EXPECT_EQ(receiver->data, body);
  EXPECT_EQ(*std::max_element(receiver->chunkSizes.begin(), receiver->chunkSizes.end()), 4096u);
}

TEST_F(ReceiverTest, RefusingTheHeadOrStoppingFailsTheRequest) {
  server.route("/full", Route::ok(std::string(1000, 'f')));
  auto refusing = std::make_shared<RecordingReceiver>();
  refusing->acceptHead = false;
  auto refused = fetch("/full", refusing);
  EXPECT_EQ(refused->result(), Result::DataError);
  // The reply itself was a 200, so the error quotes its status line to show what was refused.
  EXPECT_NE(refused->error().find("HTTP/1.1 200 OK"), std::string::npos) << refused->error();
  EXPECT_EQ(refusing->calls, std::vector<std::string>{"head 200"});

  std::string body = randomBytes(10 * 1000);
  server.route("/stream", Route::trickle(body, 1000, 0.01));
  auto stopping = std::make_shared<RecordingReceiver>(1000);
  stopping->stopAfter = 3000;
  auto stopped = fetch("/stream", stopping);
  EXPECT_EQ(stopped->result(), Result::DataError);
  EXPECT_EQ(stopped->error(), "Receiver stopped the transfer");
  // Nothing is added after the refusal, though 7000 bytes of the body were still to come.
  EXPECT_EQ(stopping->data, body.substr(0, 3000));
  EXPECT_EQ(stopping->calls.back(), "data");
}

TEST_F(ReceiverTest, ErrorRepliesNeverReachTheReceiver) {
  server.route("/missing", Route::error(404, "not here"));
  auto receiver = std::make_shared<RecordingReceiver>();
  auto request = fetch("/missing", receiver);
  EXPECT_EQ(request->result(), Result::HttpError);
  EXPECT_EQ(request->statusCode(), 404);
  // The 404 body goes to text() instead, where a caller can read the server's message.
  EXPECT_TRUE(receiver->calls.empty());
  EXPECT_EQ(request->text(), "not here");
}

TEST_F(ReceiverTest, AnInterruptedBodyDeliversWhatArrivedWithoutCompleting) {
  std::string body = randomBytes(50000);
  server.route("/cut", Route::truncated(body, 80000));
  auto receiver = std::make_shared<RecordingReceiver>();
  auto request = fetch("/cut", receiver);
  EXPECT_EQ(request->result(), Result::TransferError);
  EXPECT_EQ(receiver->data, body) << "bytes that did arrive are kept for a resume";
  // A receiver that never sees complete has to treat its bytes as partial.
  EXPECT_EQ(receiver->calls.back(), "data");
}

}  // namespace
