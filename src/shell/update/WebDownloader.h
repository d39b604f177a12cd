#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/engine/Task.h"
#include "platform/engine/TaskHandle.h"
#include "platform/http/Request.h"

namespace shell {

// Downloads one URL at a time into a file, in the background, and exposes flags that a frame task polls
// once per frame. Every transfer has a byte cap (a longer body fails it) and a stall time-out (a transfer
// that moves no bytes for that long fails). An error status is a failure and never reaches the file.
// Progress is taken from the transfer once per frame on the shared runner; completion takes effect on
// the main thread, with `downloading` cleared last. Destroying the downloader cancels its transfer. The
// callbacks must not destroy the downloader. Main thread only.
class WebDownloader {
 public:
  using ProgressCallback = std::function<void(int32_t percentage)>;
  using CompleteCallback = std::function<void(bool succeeded)>;

  // The cap of a transfer whose caller names none.
  static constexpr uint64_t kDefaultMaxBytes = uint64_t{1} << 31;

  WebDownloader() : WebDownloader(nullptr, nullptr) {}
  WebDownloader(ProgressCallback progressCallback, CompleteCallback completeCallback);
  ~WebDownloader();
  WebDownloader(const WebDownloader&) = delete;
  WebDownloader& operator=(const WebDownloader&) = delete;

  // Starts the transfer of `url` into the file at `path` (created or overwritten) and returns at once.
  // The caller starts the next one only when `downloading` is false.
  void Download(const std::string& url, const std::string& path, uint64_t maxBytes = kDefaultMaxBytes);

  int32_t progress() const { return _progress; }
  bool finish() const { return _finish; }
  bool downloading() const { return _downloading; }
  // The error of the last completed transfer; nothing after a good one.
  const std::optional<std::string>& exceptionError() const { return _exceptionError; }
  int32_t lastProgress() const { return _lastProgress; }

  // The least rise in percentage between two progress notifications.
  int32_t notifyDelta = 10;
  // Seconds without a byte after which a transfer fails; 0 is none.
  int32_t stallTimeoutSeconds = http::kDefaultStallTimeoutSeconds;

 private:
  static engine::Task _WatchProgress(WebDownloader* self, http::RequestPtr request);
  void _OnProgress(int32_t percentage);
  void _OnComplete(std::optional<std::string> error);
  void _StopWatching();

  http::RequestPtr _webCient;  // the transfer in flight, or the last one
  engine::TaskHandle _watcher;
  ProgressCallback _progressCallback;
  CompleteCallback _completeCallback;
  int32_t _progress = 0;
  int32_t _lastProgress = 0;
  bool _finish = false;
  bool _downloading = false;
  std::optional<std::string> _exceptionError;
};

}  // namespace shell
