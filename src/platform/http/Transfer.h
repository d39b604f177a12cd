#pragma once

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/http/RequestOptions.h"
#include "platform/http/Resume.h"
#include "platform/http/ResponseHead.h"
#include "platform/http/Result.h"
#include "platform/http/TransferListener.h"

namespace http {

enum class BodySink { Memory, File, Receiver };

// Everything a transfer needs to know, copied out of the request when it is sent.
struct TransferSpec {
  std::string url;
  RequestOptions options;
  BodySink sink = BodySink::Memory;
  std::string filePath;
  FileMode fileMode = FileMode::Truncate;
  size_t chunkSize = 0;  // receiver chunks
  // FileMode::Resume: the bytes already in the file (0: none, the body starts the file) and where the
  // first reply's validator is kept.
  uint64_t resumeOffset = 0;
  std::string guardPath;
  std::optional<ResumeGuard> guard;
  std::function<void(std::optional<uint32_t> checksum)> fileSaved;  // told on the client thread once the file is whole
};

// One GET on a curl easy handle and where its body goes. Configured on the thread that sends it, then
// owned and driven by the client thread only.
class Transfer {
 public:
  using Clock = std::chrono::steady_clock;

  Transfer(uint64_t id, TransferSpec spec, std::shared_ptr<TransferListener> listener);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Sets the easy handle up; false with `error` set for an address or header that cannot be sent.
  bool configure(std::string& error);
  uint64_t id() const { return id_; }
  CURL* easy() const { return easy_; }

  // curl finished the transfer with `code`: tells the listener how it ended.
  void finish(CURLcode code);
  // Ends the transfer for a reason of the client's own (a stall).
  void fail(Result result, std::string error);

  bool stalled(Clock::time_point now) const;
  int stallTimeoutSeconds() const { return spec_.options.stallTimeoutSeconds; }
  // The listener handed on `bytes` of receiver chunks: resumes a transfer paused to wait for that.
  void delivered(size_t bytes);

 private:
  static size_t onHeaderLine(char* data, size_t size, size_t count, void* self);
  static size_t onBodyBytes(char* data, size_t size, size_t count, void* self);
  static int onRequestReady(void* self, char* primaryIp, char* localIp, int primaryPort, int localPort);

  size_t takeHeaderLine(std::string_view line);
  size_t takeBody(const char* data, size_t length);
  bool emitHead();  // false when the response is refused (failure_ says why)
  bool openFile();
  bool writeFile(const char* data, size_t length);
  bool closeFile();
  void flushChunks(bool all);
  void end(TransferOutcome outcome);
  bool errorStatus() const { return !satisfied_ && !isContentStatus(head_.status); }
  // Resume mode: what the reply means for the partial file; false when it is refused.
  bool takeRangeReply();

  uint64_t id_;
  TransferSpec spec_;
  std::shared_ptr<TransferListener> listener_;
  CURL* easy_ = nullptr;
  curl_slist* requestHeaders_ = nullptr;
  char errorBuffer_[CURL_ERROR_SIZE] = {};

  ResponseHead head_;
  bool headSent_ = false;
  uint64_t bodyBytes_ = 0;
  std::string memory_;  // memory sink, or the start of an error body
  std::string pending_;  // receiver bytes not yet handed on as a chunk
  size_t undelivered_ = 0;
  bool paused_ = false;
  int fd_ = -1;
  uint64_t written_ = 0;        // file offset after the last write
  uint64_t writebackFrom_ = 0;  // where the next writeback starts
  uint32_t crc_ = 0;            // CRC-32 of what this transfer wrote
  bool crcOfWholeFile_ = true;  // false when the body continues a file: the prefix was not read
  bool fileOpened_ = false;
  std::optional<TransferOutcome> failure_;  // set by our own callbacks before they make curl stop
  Clock::time_point lastActivity_;
  // Set once a connection is there and the request goes out: a transfer waiting for a free connection
  // is not stalled.
  std::atomic<bool> started_{false};
  bool ended_ = false;
  uint64_t kept_ = 0;        // bytes of the partial file that the body continues
  bool satisfied_ = false;   // a 416 confirmed that the partial file is whole
};

}  // namespace http
