/*
 * Carries a request from Setup through Sent to Finished, with Released as the end that reports
 * nothing. Setters work only in Setup; send() packs the settings into a TransferSpec for the
 * client, and the listener's messages come back to the take functions on the main thread. Those
 * act only while the state is Sent, so messages that arrive after an abort or a release fall away.
 * Each way of completing goes through finish(), which lets just the first one count.
 */
#include "platform/http/Request.h"

#include <algorithm>
#include <filesystem>
#include <exception>

#include "platform/engine/Debug.h"
#include "platform/engine/MainThread.h"
#include "platform/http/Client.h"
#include "platform/http/RequestListener.h"
#include "platform/http/Resume.h"
#include "platform/http/Transfer.h"

namespace http {

// The constructor is private, out of make_shared's reach. Shared ownership is required, because
// send() relies on weak_from_this().
std::shared_ptr<Request> Request::get(std::string url) { return std::shared_ptr<Request>(new Request(std::move(url))); }

Request::Request(std::string url) : url_(std::move(url)) {}

Request::~Request() { cancelTransfer(); }

// Guards the setters and send(): once the request has been sent, the call is logged by name and
// changes nothing.
bool Request::inSetup(std::string_view operation) const {
  if (state_ == State::Setup) return true;
  engine::Debug::LogError("[http.Request.{0}] the request was already sent: {1}", operation, url_);
  return false;
}

void Request::setRequestHeader(std::string name, std::string value) {
  if (inSetup("setRequestHeader")) options_.headers.emplace_back(std::move(name), std::move(value));
}

void Request::setTimeout(int seconds) {
  // Negative values become 0, so -5 is stored as 0; the other setters that take a signed number do
  // the same.
  if (inSetup("setTimeout")) options_.timeoutSeconds = std::max(0, seconds);
}

void Request::setStallTimeout(int seconds) {
  if (inSetup("setStallTimeout")) options_.stallTimeoutSeconds = std::max(0, seconds);
}

void Request::setByteLimit(uint64_t maxBytes) {
  if (inSetup("setByteLimit")) options_.byteLimit = maxBytes;
}

void Request::setMaxRedirects(int count) {
  if (inSetup("setMaxRedirects")) options_.maxRedirects = std::max(0, count);
}

void Request::setAcceptGzip(bool accept) {
  if (inSetup("setAcceptGzip")) options_.acceptGzip = accept;
}

void Request::setReceiveBuffer(size_t bytes) {
  if (inSetup("setReceiveBuffer")) options_.receiveBufferBytes = bytes;
}

void Request::setLowSpeedLimit(uint32_t bytesPerSecond, int seconds) {
  if (!inSetup("setLowSpeedLimit")) return;
  options_.lowSpeedBytesPerSecond = bytesPerSecond;
  options_.lowSpeedSeconds = std::max(0, seconds);
}

void Request::setOptions(RequestOptions options) {
  // Replaces all options together, including headers and limits set by earlier calls, so it
  // belongs before the single setters.
  if (inSetup("setOptions")) options_ = std::move(options);
}

void Request::saveToFile(std::string path, FileMode mode) {
  if (!inSetup("saveToFile")) return;
  filePath_ = std::move(path);
  fileMode_ = mode;
}

void Request::onFileSaved(std::function<void(std::optional<uint32_t> checksum)> hook) {
  if (inSetup("onFileSaved")) fileSaved_ = std::move(hook);
}

void Request::setReceiver(std::shared_ptr<DownloadReceiver> receiver) {
  if (inSetup("setReceiver")) receiver_ = std::move(receiver);
}

// A receiver takes precedence over a file path when both are set. The state changes first, so a
// second send() is refused.
void Request::send() {
  if (!inSetup("send")) return;
  state_ = State::Sent;
  TransferSpec spec;
  spec.url = url_;
  // Copied rather than moved: options() keeps answering what the caller set, and the range headers
  // added for a resume stay in the spec alone.
  spec.options = options_;
  if (receiver_) {
    spec.sink = BodySink::Receiver;
    spec.chunkSize = receiver_->bufferSize();
  } else if (filePath_) {
    spec.sink = BodySink::File;
    spec.filePath = *filePath_;
    spec.fileMode = fileMode_;
    spec.fileSaved = std::move(fileSaved_);
    if (fileMode_ == FileMode::Resume) prepareResume(spec);
  }
  auto client = Client::instance();
  client_ = client;
  std::string error;
  // The listener holds the request weakly, so a running transfer doesn't keep it alive; dropping
  // the last reference destroys the request and cancels the transfer.
  transferId_ = client->start(std::move(spec), std::make_shared<RequestListener>(weak_from_this()), error);
  if (transferId_ == 0) {
    // Completion still comes through the main-thread queue, as for every other failure.
    engine::MainThread::post([request = weak_from_this(), error] {
      if (auto r = request.lock()) r->finish(TransferOutcome::failure(Result::TransferError, error));
    });
  }
}

// Continues a partial file only if it has bytes and a readable guard. With 1000 bytes held, the
// header is "bytes=1000-", since byte positions count from 0 and 1000 is the first one missing.
// If-Range makes the server send the whole content when the validator no longer matches.
void Request::prepareResume(TransferSpec& spec) {
  spec.guardPath = guardPathOf(spec.filePath);
  std::error_code ec;
  const uint64_t held = std::filesystem::file_size(spec.filePath, ec);
  // The error code is tested before the size, because file_size returns no usable size when it
  // fails, for instance on a missing file.
  auto guard = ec || held == 0 ? std::nullopt : ResumeGuard::read(spec.guardPath);
  if (!guard) return;  // nothing to go on from, or no way to tell the same version: start over
  spec.resumeOffset = held;
  spec.guard = guard;
  resumeOffset_ = held;
  spec.options.headers.emplace_back("Range", "bytes=" + std::to_string(held) + "-");
  spec.options.headers.emplace_back("If-Range", guard->validator);
}

// Also works before send(): there is no transfer to cancel, and the request still completes as
// Aborted.
void Request::abort() {
  if (state_ == State::Finished || state_ == State::Released) return;
  cancelTransfer();
  finish(TransferOutcome::failure(Result::Aborted, "Request aborted"));
}

void Request::release() {
  cancelTransfer();
  // From here on finish() and the take functions return early, so messages already queued can't
  // complete the request.
  state_ = State::Released;
  receiver_.reset();
  body_ = std::string();
}

// May be called repeatedly: the id is cleared, and 0 means there is nothing to cancel. If the
// client is already gone, the lock fails and only the id is reset.
void Request::cancelTransfer() {
  if (auto client = client_.lock(); client && transferId_ != 0) client->cancel(transferId_);
  transferId_ = 0;
}

void Request::takeHead(ResponseHead head) {
  if (state_ != State::Sent) return;
  head_ = std::move(head);
  // The head is kept for every status, but the receiver hears of it only when the status stands
  // for content.
  if (!receiver_ || !isContentStatus(head_.status)) return;
  try {
    if (!receiver_->ReceiveHead(head_)) {
      cancelTransfer();
      finish(TransferOutcome::failure(Result::DataError, "Receiver refused the response: " +
                                     (head_.statusLine.empty() ? std::string("local file") : head_.statusLine)));
      return;
    }
    if (head_.contentLength) receiver_->ReceiveContentLength(*head_.contentLength);
  } catch (const std::exception& e) {
    cancelTransfer();
    finish(TransferOutcome::failure(Result::DataError, std::string("Receiver failed: ") + e.what()));
  }
}

void Request::takeProgress(uint64_t downloaded) {
  if (state_ != State::Sent) return;
  downloadedBytes_ = downloaded;
  const auto& total = head_.contentLength;
  // Without an announced length, or with a length of 0, progress stays as it was. Otherwise 50 of
  // 200 bytes gives 0.25, and a count beyond the total is held at 1.
  if (total && *total > 0) setProgress(static_cast<float>(std::min(1.0, double(downloaded) / double(*total))));
}

// An exception from the receiver becomes a DataError instead of escaping into the caller. The
// transfer is cancelled before finish(), which clears the id that the cancel needs.
void Request::takeChunk(const std::string& chunk) {
  if (state_ != State::Sent || !receiver_) return;
  bool more = false;
  try {
    more = receiver_->ReceiveData(chunk);
  } catch (const std::exception& e) {
    cancelTransfer();
    finish(TransferOutcome::failure(Result::DataError, std::string("Receiver failed: ") + e.what()));
    return;
  }
  if (!more) {
    cancelTransfer();
    finish(TransferOutcome::failure(Result::DataError, "Receiver stopped the transfer"));
    return;
  }
  // Reported only after the receiver has taken the chunk. If the receiver aborted the request
  // meanwhile, the id is 0, which matches no transfer, and the client ignores the report.
  if (auto client = client_.lock()) client->delivered(transferId_, chunk.size());
}

void Request::finish(TransferOutcome outcome) {
  if (state_ == State::Finished || state_ == State::Released) return;
  // Set before CompleteContent() runs, so an abort() made from inside the receiver returns at once
  // instead of finishing twice.
  state_ = State::Finished;
  transferId_ = 0;
  if (outcome.result == Result::Success && receiver_) {
    try {
      receiver_->CompleteContent();
    } catch (const std::exception& e) {
      // The failure replaces the whole outcome, so the byte count is saved and put back.
      auto downloaded = outcome.downloadedBytes;
      outcome = TransferOutcome::failure(Result::DataError, std::string("Receiver failed: ") + e.what());
      outcome.downloadedBytes = downloaded;
    }
  }
  result_ = outcome.result;
  fileChecksum_ = outcome.result == Result::Success ? outcome.fileChecksum : std::nullopt;
  error_ = std::move(outcome.error);
  body_ = std::move(outcome.body);
  // Keeps the count from dropping below the progress already reported: after 500 bytes, an outcome
  // that says 0 leaves 500.
  downloadedBytes_ = std::max(downloadedBytes_, outcome.downloadedBytes);
  // Comes last, so whoever is waiting finds the result, error and body already in place.
  complete();
}

}  // namespace http
