#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/http/ResponseHead.h"

namespace http {

inline constexpr size_t kDefaultReceiveBufferSize = 204800;

// Takes a response body in chunks instead of keeping it in memory. Every call comes on the main thread, in
// order: ReceiveHead, ReceiveContentLength (when the response announces it), ReceiveData for each chunk,
// and CompleteContent once the whole body has arrived. A transfer that breaks off (network error, time-out)
// still delivers the chunks that did arrive, then no CompleteContent. Responses with a status of 400 or
// more never reach a receiver.
class DownloadReceiver {
 public:
  explicit DownloadReceiver(size_t bufferSize = kDefaultReceiveBufferSize)
      : bufferSize_(bufferSize == 0 ? kDefaultReceiveBufferSize : bufferSize) {}
  virtual ~DownloadReceiver() = default;

  // No chunk is larger than this.
  size_t bufferSize() const { return bufferSize_; }

  // Answer false to refuse the body (for instance a full reply to a range request); the request fails.
  virtual bool ReceiveHead(const ResponseHead& head) {
    (void)head;
    return true;
  }
  virtual void ReceiveContentLength(uint64_t contentLength) { (void)contentLength; }
  // Answer false to stop the transfer; the request fails.
  virtual bool ReceiveData(std::string_view chunk) = 0;
  virtual void CompleteContent() {}

 private:
  size_t bufferSize_;
};

}  // namespace http
