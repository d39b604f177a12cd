#include "shell/update/DownloadFileHandler.h"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"

namespace shell {
namespace {

struct ContentRange {
  std::optional<int64_t> first;  // none for "bytes */total"
  std::optional<int64_t> total;  // none for ".../*"
};

std::optional<int64_t> parseNumber(std::string_view text) {
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// "bytes 5000-9999/10000" or "bytes */10000".
std::optional<ContentRange> parseContentRange(std::string_view value) {
  constexpr std::string_view unit = "bytes ";
  if (!value.starts_with(unit)) return std::nullopt;
  value.remove_prefix(unit.size());
  auto slash = value.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  ContentRange range;
  std::string_view span = value.substr(0, slash);
  std::string_view total = value.substr(slash + 1);
  if (total != "*") {
    range.total = parseNumber(total);
    if (!range.total) return std::nullopt;
  }
  if (span != "*") {
    auto dash = span.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    range.first = parseNumber(span.substr(0, dash));
    if (!range.first) return std::nullopt;
  }
  return range;
}

}  // namespace

std::string DownloadFileHandler::TemporaryName(const std::string& fileName) {
  auto point = fileName.rfind('.');
  std::string stem = point == std::string::npos || point == 0 ? fileName : fileName.substr(0, point);
  std::string temporary = stem + std::string(_postfix);
  // "a.temp" would be its own temporary file.
  return temporary == fileName ? fileName + std::string(_postfix) : temporary;
}

DownloadFileHandler::DownloadFileHandler(std::string saveFilePath, std::string fileName, int64_t maxBytes)
    : http::DownloadReceiver(kReceiveBufferSize),
      _saveFilePath(std::move(saveFilePath)),
      _fileName(std::move(fileName)),
      _targetPath(engine::files::join(_saveFilePath, _fileName)),
      _pathName(engine::files::join(_saveFilePath, TemporaryName(_fileName))),
      _maxBytes(maxBytes),
      _nowLength(GetFileLength(_pathName)) {}

int64_t DownloadFileHandler::GetFileLength(const std::string& pathName) {
  std::error_code ec;
  auto size = std::filesystem::file_size(pathName, ec);
  return ec ? 0 : static_cast<int64_t>(size);
}

bool DownloadFileHandler::receiveHead(const http::ResponseHead& head) {
  if (head.status == 206) {
    auto range = parseContentRange(head.headers.find("Content-Range").value_or(""));
    if (!range || range->first != _nowLength) {
      engine::Debug::LogError("[DownloadFileHandler] {0}: the range reply does not continue the {1} bytes on disk",
                              _fileName, _nowLength);
      return false;
    }
  } else if (head.status == 200 || head.status == 0) {
    if (_nowLength > 0) {
      // The whole file came instead of the rest: start the temporary file over.
      std::error_code ec;
      std::filesystem::resize_file(_pathName, 0, ec);
      if (ec) throw std::runtime_error(fmt::format("cannot empty {0}: {1}", _pathName, ec.message()));
      _nowLength = 0;
    }
  } else {
    engine::Debug::LogError("[DownloadFileHandler] {0}: unexpected reply {1}", _fileName, head.statusLine);
    return false;
  }
  if (head.contentLength && _nowLength + static_cast<int64_t>(*head.contentLength) > _maxBytes) {
    engine::Debug::LogError("[DownloadFileHandler] {0}: the file is larger than the limit of {1} bytes", _fileName,
                            _maxBytes);
    return false;
  }
  return true;
}

void DownloadFileHandler::receiveContentLength(uint64_t contentLength) {
  _sumLength = static_cast<int64_t>(contentLength) + _nowLength;
}

bool DownloadFileHandler::receiveData(std::string_view chunk) {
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
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      std::string reason = std::strerror(errno);
      ::close(fd);
      throw std::runtime_error(fmt::format("cannot write {0}: {1}", pathName, reason));
    }
    data.remove_prefix(static_cast<size_t>(written));
  }
  if (::close(fd) != 0) throw std::runtime_error(fmt::format("cannot write {0}: {1}", pathName, std::strerror(errno)));
}

void DownloadFileHandler::completeContent() { Finish(); }

bool DownloadFileHandler::CompleteFromUnsatisfiableRange(const http::ResponseHead& head) {
  if (head.status != 416) return false;
  auto range = parseContentRange(head.headers.find("Content-Range").value_or(""));
  if (!range || range->total != _nowLength) return false;
  _sumLength = _nowLength;
  Finish();
  return true;
}

void DownloadFileHandler::Finish() {
  if (_sumLength > 0 && _nowLength != _sumLength)
    throw std::runtime_error(fmt::format("{0} is incomplete: {1} of {2} bytes", _fileName, _nowLength, _sumLength));
  // An empty body never created the file.
  if (!std::filesystem::exists(_pathName)) WriteFile(_pathName, {});
  std::string error;
  if (!engine::files::commitAtomic(_pathName, _targetPath, &error)) throw std::runtime_error(error);
  isDone = true;
}

}  // namespace shell
