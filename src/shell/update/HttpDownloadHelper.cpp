/*
 * Each URL being fetched has two entries in static maps: its request and the task that watches it.
 * Download fills both, then _DoDownload polls the receiver once a frame until the file is in place
 * or the request has ended without that. Failure clears the entries through _Forget, and
 * StopDownload clears them for all URLs at once. A finished download stays registered, so asking
 * for its URL again returns the ended task's handle.
 */
#include "shell/update/HttpDownloadHelper.h"

#include <filesystem>

#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "platform/engine/Waits.h"
#include "shell/core/CoroutineHelper.h"
#include "shell/update/DownloadFileHandler.h"

namespace shell {

engine::TaskHandle HttpDownloadHelper::Download(const std::string& downPath, const std::string& savePath,
                                                ProgressCallback callback) {
  if (auto it = _coroutineMap.find(downPath); it != _coroutineMap.end()) return it->second;

  // Without a "/" rfind gives npos, and npos + 1 wraps to 0, so the whole string is taken as the
  // name.
  const std::string fileName = downPath.substr(downPath.rfind('/') + 1);
  if (!engine::files::isSafeFileName(fileName)) {
    engine::Debug::LogError("[HttpDownloadHelper.Download] refused file name \"{0}\" of {1}", fileName, downPath);
    if (callback) callback(-1);
    return {};
  }
  std::error_code ec;
  std::filesystem::create_directories(savePath, ec);
  if (ec) {
    engine::Debug::LogError("[HttpDownloadHelper.Download] cannot create {0}: {1}", savePath, ec.message());
    if (callback) callback(-1);
    return {};
  }

  auto receiver = std::make_shared<DownloadFileHandler>(savePath, fileName);
  auto request = http::Request::get(downPath);
  request->setReceiver(receiver);
  // With 500 bytes already held this asks for "bytes=500-"; a fresh start asks for "bytes=0-", the
  // whole file.
  request->setRequestHeader("Range", "bytes=" + std::to_string(receiver->nowLength()) + "-");
  // A file replaced at the same address since the last attempt comes whole, never spliced.
  if (auto validator = receiver->IfRangeValidator()) request->setRequestHeader("If-Range", *validator);
  request->setStallTimeout(stallTimeoutSeconds);
  request->send();
  // Must be registered before the task runs, since _DoDownload looks its request up here each
  // frame.
  _requestMap[downPath] = request;
  engine::TaskHandle handle = CoroutineHelper::Run(_DoDownload(downPath, receiver, std::move(callback)));
  _coroutineMap[downPath] = handle;
  return handle;
}

// The parameters are taken by value because the coroutine outlives the call that started it;
// references would dangle after the first wait.
engine::Task HttpDownloadHelper::_DoDownload(std::string downPath, std::shared_ptr<DownloadFileHandler> receiver,
                                             ProgressCallback callback) {
  while (true) {
    co_await engine::WaitForEndOfFrame{};
    if (callback && receiver->downloadProgress() < 1) callback(receiver->downloadProgress());
    // Tested before the request's own end, so a request that is done further down has ended
    // without completing the file.
    if (receiver->IsDone()) {
      if (callback) callback(1);
      co_return;
    }
    auto it = _requestMap.find(downPath);
    if (it == _requestMap.end() || !it->second->isDone()) continue;

    http::RequestPtr request = it->second;
    std::string error = request->error();
    // A temporary file with all 500 of 500 bytes asks for "bytes=500-", which the server answers
    // with 416; that can still be a success.
    if (request->statusCode() == 416) {
      // Nothing is left to send when the temporary file already holds the whole file.
      try {
        if (receiver->CompleteFromUnsatisfiableRange(request->responseHead())) {
          if (callback) callback(1);
          co_return;
        }
      } catch (const std::exception& e) {
        error = e.what();
      }
    }
    engine::Debug::LogError("[HttpDownloadHelper._DoDownload] {0} failed: {1}", downPath, error);
    // Forgetting comes before the callback, so a callback that calls Download for this URL again
    // starts a new attempt instead of getting this task's handle.
    _Forget(downPath);
    if (callback) callback(-1);
    co_return;
  }
}

void HttpDownloadHelper::_Forget(const std::string& downPath) {
  if (auto it = _requestMap.find(downPath); it != _requestMap.end()) {
    it->second->release();
    _requestMap.erase(it);
  }
  _coroutineMap.erase(downPath);
}

void HttpDownloadHelper::StopDownload() {
  // Both maps are emptied into locals first, so nothing called from the loops can change the map
  // being walked. Tasks stop before their requests are aborted; otherwise a watching task could
  // report the abort as a failure.
  auto tasks = std::move(_coroutineMap);
  _coroutineMap.clear();
  for (auto& [url, handle] : tasks) CoroutineHelper::StopCoroutine(handle);
  auto requests = std::move(_requestMap);
  _requestMap.clear();
  for (auto& [url, request] : requests) {
    request->abort();
    request->release();
  }
}

}  // namespace shell
