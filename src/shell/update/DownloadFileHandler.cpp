/*
 * Stores a response body in a temporary file that a later attempt can continue, then moves it to
 * its target name. The constructor measures the bytes on disk and reads their guard, ReceiveHead
 * decides whether the reply continues or replaces them, ReceiveData appends the chunks, and Finish
 * checks the length and commits. A range reply showing that the file was already whole reaches
 * Finish without a body. The steps share _nowLength, which ReceiveHead may reset, so the head has
 * to be handled before the content length and the data.
 */
#include "shell/update/DownloadFileHandler.h"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "platform/http/Resume.h"

namespace shell {
namespace {

}  // namespace

std::string DownloadFileHandler::TemporaryName(const std::string& fileName) {
  auto point = fileName.rfind('.');
  // A leading point does not count as the start of an extension: ".profile" gives ".profile.temp",
  // not a bare ".temp".
  std::string stem = point == std::string::npos || point == 0 ? fileName : fileName.substr(0, point);
  std::string temporary = stem + std::string(_postfix);
  // "a.temp" would be its own temporary file.
  return temporary == fileName ? fileName + std::string(_postfix) : temporary;
}

// Members are initialized in the order the class declares them, and here each builds on earlier
// ones: the paths on the two names, _nowLength on _pathName, _guard on _nowLength. Reordering the
// fields would read members not yet set.
DownloadFileHandler::DownloadFileHandler(std::string saveFilePath, std::string fileName, int64_t maxBytes)
    : http::DownloadReceiver(kReceiveBufferSize),
      _saveFilePath(std::move(saveFilePath)),
      _fileName(std::move(fileName)),
      _targetPath(engine::files::join(_saveFilePath, _fileName)),
      _pathName(engine::files::join(_saveFilePath, TemporaryName(_fileName))),
      _maxBytes(maxBytes),
      _nowLength(GetFileLength(_pathName)),
      _guard(_nowLength > 0 ? http::ResumeGuard::read(http::guardPathOf(_pathName)) : std::nullopt) {
  // Without its guard nothing proves the bytes on disk are of this file (an older build left them, or the
  // guard was lost): the download starts over, and the first reply empties the temporary file.
  if (_nowLength > 0 && !_guard) {
    engine::Debug::Log("[DownloadFileHandler] {0}: the {1} bytes on disk have no resumption guard: starting over",
                       _fileName, _nowLength);
    _nowLength = 0;
    // With the length now 0, nothing else tells that the file still holds bytes, so this flag
    // carries it to ReceiveHead.
    _startOver = true;
  }
}

std::optional<std::string> DownloadFileHandler::IfRangeValidator() const {
  if (_nowLength == 0 || !_guard) return std::nullopt;
  return _guard->validator;
}

int64_t DownloadFileHandler::GetFileLength(const std::string& pathName) {
  std::error_code ec;
  auto size = std::filesystem::file_size(pathName, ec);
  return ec ? 0 : static_cast<int64_t>(size);
}

bool DownloadFileHandler::ReceiveHead(const http::ResponseHead& head) {
  const auto reply = http::classifyRangeReply(head.status, head.headers.find("Content-Range"),
                                              static_cast<uint64_t>(_nowLength), _guard ? &*_guard : nullptr,
                                              http::ResumeGuard::validatorOf(head));
  // Emptied only once a reply is accepted. WriteFile appends, so without this the new bytes would
  // land behind the old ones.
  if ((reply == http::RangeReply::Append || reply == http::RangeReply::Restart) && _startOver) {
    std::error_code ec;
    std::filesystem::resize_file(_pathName, 0, ec);
    if (ec) throw std::runtime_error(fmt::format("cannot empty {0}: {1}", _pathName, ec.message()));
    _startOver = false;
  }
  if (reply == http::RangeReply::Restart && _nowLength > 0) {
    // The whole file came instead of the rest (it changed, or the server ignores ranges): start over.
    std::error_code ec;
    std::filesystem::resize_file(_pathName, 0, ec);
    if (ec) throw std::runtime_error(fmt::format("cannot empty {0}: {1}", _pathName, ec.message()));
    _nowLength = 0;
  } else if (reply != http::RangeReply::Append && reply != http::RangeReply::Restart) {
    engine::Debug::LogError("[DownloadFileHandler] {0}: the reply {1} does not continue the {2} bytes on disk",
                            _fileName, head.statusLine, _nowLength);
    return false;
  }
  // True for a fresh file and for one just emptied; when bytes are continued, the guard already on
  // disk stays.
  if (_nowLength == 0) {
    // The first reply of this version: its validator guards the next attempt.
    _guard = http::ResumeGuard::fromHead(head, 0);
    const std::string guardPath = http::guardPathOf(_pathName);
    std::error_code ec;
    // Without a new guard the old one is removed, or the next attempt would pair it with bytes of
    // another version.
    if (_guard) http::ResumeGuard::write(guardPath, *_guard);
    else std::filesystem::remove(guardPath, ec);
  }
  // The reply's length covers only what is still to come: with 700 bytes on disk, 400 announced
  // and a limit of 1000, it is refused before any body is written. A reply that gives no length is
  // caught in ReceiveData.
  if (head.contentLength && _nowLength + static_cast<int64_t>(*head.contentLength) > _maxBytes) {
    engine::Debug::LogError("[DownloadFileHandler] {0}: the file is larger than the limit of {1} bytes", _fileName,
                            _maxBytes);
    return false;
  }
  return true;
}

void DownloadFileHandler::ReceiveContentLength(uint64_t contentLength) {
  // 700 bytes on disk and a remainder of 300 give 1000. After a restart _nowLength is 0 and the
  // reply's length is the whole total.
  _sumLength = static_cast<int64_t>(contentLength) + _nowLength;
}

bool DownloadFileHandler::ReceiveData(std::string_view chunk) {
  if (_nowLength + static_cast<int64_t>(chunk.size()) > _maxBytes) {
    engine::Debug::LogError("[DownloadFileHandler] {0}: the file is larger than the limit of {1} bytes", _fileName,
                            _maxBytes);
    return false;
  }
  WriteFile(_pathName, chunk);
  _nowLength += static_cast<int64_t>(chunk.size());
  return true;
}

void DownloadFileHandler::WriteFile(const std::string& pathName, std::string_view data) {
  // Opened and closed per chunk, so everything handled so far is on disk.
  int fd = ::open(pathName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error(fmt::format("cannot open {0}: {1}", pathName, std::strerror(errno)));
  while (!data.empty()) {
    ssize_t written = ::write(fd, data.data(), data.size());
    // A signal interrupted the call before anything was written, so the same bytes are tried
    // again.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // Copied before close, which may change errno.
      std::string reason = std::strerror(errno);
      ::close(fd);
      throw std::runtime_error(fmt::format("cannot write {0}: {1}", pathName, reason));
    }
    // One write may take only part of the data; the loop goes on with the rest.
    data.remove_prefix(static_cast<size_t>(written));
  }
  // Some file systems report a failed write only at close.
  if (::close(fd) != 0) throw std::runtime_error(fmt::format("cannot write {0}: {1}", pathName, std::strerror(errno)));
}

void DownloadFileHandler::CompleteContent() { Finish(); }

bool DownloadFileHandler::CompleteFromUnsatisfiableRange(const http::ResponseHead& head) {
  if (_nowLength == 0) return false;
  const auto reply = http::classifyRangeReply(head.status, head.headers.find("Content-Range"),
                                              static_cast<uint64_t>(_nowLength), _guard ? &*_guard : nullptr,
                                              http::ResumeGuard::validatorOf(head));
  if (reply != http::RangeReply::Satisfied) return false;
  // Sets the total that the length check in Finish compares with and makes downloadProgress read
  // 1.
  _sumLength = _nowLength;
  Finish();
  return true;
}

void DownloadFileHandler::Finish() {
  // A total of 0 means none is known, or an empty body, and skips the check. With 900 of 1000
  // bytes this throws before the commit, so the temporary file and its guard stay for the next
  // attempt.
  if (_sumLength > 0 && _nowLength != _sumLength)
    throw std::runtime_error(fmt::format("{0} is incomplete: {1} of {2} bytes", _fileName, _nowLength, _sumLength));
  // An empty body never created the file.
  if (!std::filesystem::exists(_pathName)) WriteFile(_pathName, {});
  std::string error;
  if (!engine::files::commitAtomic(_pathName, _targetPath, &error)) throw std::runtime_error(error);
  std::error_code ec;
  // The guard goes only after the commit succeeded; a failure to remove it is ignored because the
  // target is already in place.
  std::filesystem::remove(http::guardPathOf(_pathName), ec);
  isDone = true;
}

}  // namespace shell
