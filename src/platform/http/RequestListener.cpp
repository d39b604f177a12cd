/*
 * Each callback posts a closure that locks the weak request pointer only when it runs on the main
 * thread, so a queued report does not keep the request alive.
 */
#include "platform/http/RequestListener.h"

#include "platform/engine/MainThread.h"
#include "platform/http/Request.h"

namespace http {

void RequestListener::onHead(ResponseHead head) {
  engine::MainThread::post([request = request_, head = std::move(head)]() mutable {
    if (auto r = request.lock()) r->takeHead(std::move(head));
  });
}

void RequestListener::onProgress(uint64_t downloadedBytes, std::optional<uint64_t> /*totalBytes*/) {
  downloaded_.store(downloadedBytes);
  if (progressPosted_.exchange(true)) return;
  engine::MainThread::post([self = shared_from_this()] {
    // Lowered before the count is read: a count stored after that read finds the flag down and
    // posts again, so the newest one is not lost.
    self->progressPosted_.store(false);
    if (auto r = self->request_.lock()) r->takeProgress(self->downloaded_.load());
  });
}

void RequestListener::onChunk(std::string chunk) {
  engine::MainThread::post([request = request_, chunk = std::move(chunk)] {
    if (auto r = request.lock()) r->takeChunk(chunk);
  });
}

void RequestListener::onDone(TransferOutcome outcome) {
  engine::MainThread::post([request = request_, outcome = std::move(outcome)]() mutable {
    if (auto r = request.lock()) r->finish(std::move(outcome));
  });
}

}  // namespace http
