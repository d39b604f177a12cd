#pragma once

#include <atomic>
#include <memory>

#include "platform/http/TransferListener.h"

namespace http {

class Request;

// Carries what a transfer reports on the client thread over to its request on the main thread, through
// the main-thread queue. A request that is gone by then is simply not told.
class RequestListener : public TransferListener, public std::enable_shared_from_this<RequestListener> {
 public:
  explicit RequestListener(std::weak_ptr<Request> request) : request_(std::move(request)) {}

  void onHead(ResponseHead head) override;
  void onProgress(uint64_t downloadedBytes, std::optional<uint64_t> totalBytes) override;
  void onChunk(std::string chunk) override;
  void onDone(TransferOutcome outcome) override;

 private:
  std::weak_ptr<Request> request_;
  // Progress is posted at most once until the main thread has read it, however fast bytes arrive.
  std::atomic<uint64_t> downloaded_{0};
  std::atomic<bool> progressPosted_{false};
};

}  // namespace http
