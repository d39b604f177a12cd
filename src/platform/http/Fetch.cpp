/*
 * Fetches a whole address while the caller waits. Local files are read on the calling thread; web
 * addresses go to the shared client, and a listener sleeps on a condition variable until the
 * transfer is done. Both ways end in a FetchResult, whose status stays 0 if no response head came.
 */
#include "platform/http/Fetch.h"

#include <fmt/format.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "platform/engine/Files.h"
#include "platform/http/Client.h"
#include "platform/http/TransferListener.h"
#include "platform/http/Urls.h"

namespace http {
namespace {

// Collects one transfer's outcome for a thread that waits for it.
class BlockingListener : public TransferListener {
 public:
  void onHead(ResponseHead head) override {
    std::lock_guard lock(mutex_);
    status_ = head.status;
  }
  void onProgress(uint64_t, std::optional<uint64_t>) override {}
  void onChunk(std::string) override {}
  void onDone(TransferOutcome outcome) override {
    std::lock_guard lock(mutex_);
    outcome_ = std::move(outcome);
    done_ = true;
    doneChanged_.notify_all();
  }

  // The predicate covers an outcome that arrives before the wait begins, as well as spurious
  // wake-ups. The body and error are moved out, so this can give the full result only once.
  FetchResult wait() {
    std::unique_lock lock(mutex_);
    doneChanged_.wait(lock, [this] { return done_; });
    return {outcome_.result, status_, std::move(outcome_.body), std::move(outcome_.error)};
  }

 private:
  std::mutex mutex_;
  std::condition_variable doneChanged_;
  bool done_ = false;
  long status_ = 0;
  TransferOutcome outcome_;
};

FetchResult readLocal(const std::string& path, const RequestOptions& options) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    return {Result::TransferError, 0, {}, fmt::format("Cannot read file {0}: not found", path)};
  }
  auto size = std::filesystem::file_size(path, ec);
  // Checked before reading, so an oversized file is never loaded. With a limit of 1000, a file of
  // 1000 bytes passes and one of 1001 fails. If the size cannot be found, the read decides.
  if (!ec && options.byteLimit && size > *options.byteLimit) {
    return {Result::DataError, 0, {},
            fmt::format("Response of {0} bytes is larger than the limit of {1} bytes", size, *options.byteLimit)};
  }
  auto bytes = engine::files::read(path);
  if (!bytes) return {Result::TransferError, 0, {}, fmt::format("Cannot read file {0}", path)};
  return {Result::Success, 0, std::move(*bytes), {}};
}

}  // namespace

FetchResult fetchBlocking(const std::string& url, const RequestOptions& options) {
  if (!urls::isWeb(url)) {
    if (auto path = urls::localPath(url)) return readLocal(*path, options);
    return {Result::TransferError, 0, {}, fmt::format("Unsupported address: {0}", url)};
  }
  auto listener = std::make_shared<BlockingListener>();
  std::string error;
  auto client = Client::instance();
  TransferSpec spec;
  spec.url = url;
  spec.options = options;
  // After a failed start no outcome is waited for, since no transfer was queued to bring one.
  if (client->start(std::move(spec), listener, error) == 0) {
    return {Result::TransferError, 0, {}, error};
  }
  // The client thread brings the outcome, so waiting on that same thread would never end.
  return listener->wait();
}

}  // namespace http
