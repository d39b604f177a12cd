/*
 * Runs one transfer and mirrors its state into flags. Download resets them and sends the request,
 * a watcher task copies the progress once per frame, and the request's completion callback records
 * the outcome.
 */
#include "shell/update/WebDownloader.h"

#include <cmath>

#include "platform/engine/Waits.h"
#include "shell/core/CoroutineHelper.h"

namespace shell {

WebDownloader::WebDownloader(ProgressCallback progressCallback, CompleteCallback completeCallback)
    : _progressCallback(std::move(progressCallback)), _completeCallback(std::move(completeCallback)) {}

WebDownloader::~WebDownloader() { _StopWatching(); }

void WebDownloader::_StopWatching() {
  if (!_watcher.isDone()) CoroutineHelper::StopCoroutine(_watcher);
  _watcher = {};
}

void WebDownloader::Download(const std::string& url, const std::string& path, uint64_t maxBytes) {
  // The old watcher would go on writing its own request's progress into the fields reset below.
  _StopWatching();
  _progress = 0;
  _lastProgress = 0;
  _finish = false;
  _downloading = true;

  auto request = http::Request::get(url);
  request->saveToFile(path, http::FileMode::Truncate);
  request->setByteLimit(maxBytes);
  request->setStallTimeout(stallTimeoutSeconds);
  // The request belongs to this downloader, so the callback never outlives it.
  request->onCompleted([this, request = request.get()] {
    if (request->succeeded()) {
      _OnProgress(100);
      _OnComplete(std::nullopt);
    } else {
      // A request may fail without a message; the name of its result then stands in for it.
      _OnComplete(request->error().empty() ? std::string(http::resultName(request->result())) : request->error());
    }
  });
  _webCient = request;
  request->send();
  _watcher = CoroutineHelper::Run(_WatchProgress(this, request));
}

engine::Task WebDownloader::_WatchProgress(WebDownloader* self, http::RequestPtr request) {
  while (!request->isDone()) {
    self->_OnProgress(static_cast<int32_t>(std::floor(request->progress() * 100.0f)));
    co_await engine::NextFrame{};
  }
}

void WebDownloader::_OnProgress(int32_t percentage) {
  _progress = percentage;
  // With the default step of 10, a last notice at 12 keeps 21 quiet and lets 22 through.
  if (_progressCallback && percentage - _lastProgress >= notifyDelta) {
    _lastProgress = percentage;
    _progressCallback(percentage);
  }
}

void WebDownloader::_OnComplete(std::optional<std::string> error) {
  // Error and outcome are set before the callback, which can therefore read them; `downloading` is
  // still true inside it.
  _exceptionError = std::move(error);
  _finish = !_exceptionError;
  if (_completeCallback) _completeCallback(_finish);
  _downloading = false;
}

}  // namespace shell
