#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/engine/AsyncOperation.h"
#include "platform/http/DownloadReceiver.h"
#include "platform/http/Headers.h"
#include "platform/http/RequestOptions.h"
#include "platform/http/Result.h"
#include "platform/http/TransferListener.h"

namespace http {

class Client;
class RequestListener;
struct TransferSpec;

// An HTTP(S) GET, or a read of a local file (a file URL or a plain path), transferred on the client thread
// and completed on the main thread, where frame tasks can co_await it. Set it up, send() it, and read the
// results once isDone(). The body stays in memory unless it is saved to a file or handed to a receiver.
// Main thread only; destroying a request in flight cancels its transfer.
class Request : public engine::AsyncOperation, public std::enable_shared_from_this<Request> {
 public:
  static std::shared_ptr<Request> get(std::string url);
  ~Request() override;
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  const std::string& url() const { return url_; }

  // Set-up, before send().
  void setRequestHeader(std::string name, std::string value);
  void setTimeout(int seconds);
  void setStallTimeout(int seconds);
  void setByteLimit(uint64_t maxBytes);
  void setMaxRedirects(int count);
  // Asks for a gzip body; the byte limit counts the decoded bytes.
  void setAcceptGzip(bool accept = true);
  // Slower than `bytesPerSecond` for `seconds` fails the transfer as timed out.
  void setLowSpeedLimit(uint32_t bytesPerSecond, int seconds);
  // curl's receive buffer for this transfer (capped at curl's maximum); 0 is curl's default.
  void setReceiveBuffer(size_t bytes);
  void setOptions(RequestOptions options);
  const RequestOptions& options() const { return options_; }
  // The body goes into this file instead of memory; an error reply's body never does. The client thread
  // writes the file. With FileMode::Resume a file that holds a prefix and has its guard beside it
  // (http::guardPathOf) is continued with a range request; otherwise it starts over and gets a guard.
  void saveToFile(std::string path, FileMode mode = FileMode::Truncate);
  // Runs on the client thread once the file is whole, with its CRC-32 (none when the body continued a
  // partial file), ahead of the request completing on the main thread: whoever checks or installs the
  // file can start without waiting for a frame. It must not touch engine objects or Lua (it hands the
  // work on) and runs even for a request released meanwhile.
  void onFileSaved(std::function<void(std::optional<uint32_t> checksum)> hook);
  // The body goes to this receiver in chunks of at most its buffer size, on the main thread.
  void setReceiver(std::shared_ptr<DownloadReceiver> receiver);

  void send();
  // Ends the transfer; the request completes at once as Aborted.
  void abort();
  // Ends the transfer and drops the request's body and receiver; it never completes after this.
  void release();

  bool isSent() const { return state_ != State::Setup; }
  Result result() const { return result_; }
  bool succeeded() const { return result_ == Result::Success; }
  const std::string& error() const { return error_; }
  // 0 until the response head arrives, and for local files.
  long statusCode() const { return head_.status; }
  const ResponseHead& responseHead() const { return head_; }
  std::optional<std::string> responseHeader(std::string_view name) const { return head_.headers.find(name); }
  // The body kept in memory: the content, or the start of an error reply's body.
  const std::string& text() const { return body_; }
  std::span<const uint8_t> bytes() const {
    return {reinterpret_cast<const uint8_t*>(body_.data()), body_.size()};
  }
  // Bytes of the body so far; for a resumed file, counting the bytes it already held.
  uint64_t downloadedBytes() const { return downloadedBytes_; }
  // A body saved to a file: the CRC-32 (as zlib computes it) of the whole file, worked out as it was
  // written; none until the request has succeeded.
  std::optional<uint32_t> fileChecksum() const { return fileChecksum_; }
  // FileMode::Resume: the bytes of the partial file that the range request asked to continue.
  uint64_t resumeOffset() const { return resumeOffset_; }
  // Of downloadedBytes(), those that came over the network in this request: without the prefix of a
  // resumed file that the reply continued (all of them when the server sent the whole file again).
  uint64_t receivedBytes() const { return downloadedBytes_ - std::min(downloadedBytes_, head_.continuedBytes); }
  std::optional<uint64_t> totalBytes() const { return head_.contentLength; }

 private:
  friend class RequestListener;
  enum class State { Setup, Sent, Finished, Released };

  explicit Request(std::string url);
  bool inSetup(std::string_view operation) const;
  void cancelTransfer();
  void prepareResume(TransferSpec& spec);
  void finish(TransferOutcome outcome);
  // Main-thread ends of the listener's messages.
  void takeHead(ResponseHead head);
  void takeProgress(uint64_t downloaded);
  void takeChunk(const std::string& chunk);

  std::string url_;
  RequestOptions options_;
  std::optional<std::string> filePath_;
  FileMode fileMode_ = FileMode::Truncate;
  std::function<void(std::optional<uint32_t>)> fileSaved_;
  std::shared_ptr<DownloadReceiver> receiver_;

  State state_ = State::Setup;
  std::weak_ptr<Client> client_;
  uint64_t transferId_ = 0;
  Result result_ = Result::Pending;
  std::string error_;
  ResponseHead head_;
  std::string body_;
  uint64_t downloadedBytes_ = 0;
  uint64_t resumeOffset_ = 0;
  std::optional<uint32_t> fileChecksum_;
};

using RequestPtr = std::shared_ptr<Request>;

}  // namespace http
