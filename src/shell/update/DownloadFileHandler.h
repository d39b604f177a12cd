#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http/DownloadReceiver.h"
#include "platform/http/Resume.h"

namespace shell {

// Receives a response body for a resumable download: the bytes go to a temporary file beside the target
// ("a.b.zip" uses "a.b.temp", a name without a point "<name>.temp"), so that an interrupted transfer can
// go on where it stopped, and the finished file is moved to the target atomically.
//
// Only a reply that fits what is on disk is stored: a 206 whose Content-Range starts at the bytes already
// in the temporary file is appended; a full reply (200, which is what a changed file gets for If-Range)
// starts the temporary file over; anything else is refused, which fails the request. The first reply's
// validator and length are kept beside the temporary file, so that the next range request names the
// version it continues (If-Range) and a 416 completes the file only when they confirm it. The body stops at a byte cap. I/O failures throw, which fails the
// request. Created for one request; main thread only.
class DownloadFileHandler : public http::DownloadReceiver {
 public:
  static constexpr size_t kReceiveBufferSize = 204800;
  static constexpr int64_t kDefaultMaxBytes = int64_t{1} << 32;

  DownloadFileHandler(std::string saveFilePath, std::string fileName, int64_t maxBytes = kDefaultMaxBytes);

  bool ReceiveHead(const http::ResponseHead& head) override;
  void ReceiveContentLength(uint64_t contentLength) override;
  bool ReceiveData(std::string_view chunk) override;
  void CompleteContent() override;

  // A 416 reply to the range request: when its Content-Range says the file is exactly as long as the
  // temporary file, and the first reply's length and validator (kept beside the temporary file) confirm
  // it, the download was already complete and the file is moved to the target (true).
  bool CompleteFromUnsatisfiableRange(const http::ResponseHead& head);

  // 0 when the file does not exist, else its length in bytes.
  static int64_t GetFileLength(const std::string& pathName);
  // The temporary name for a target name.
  static std::string TemporaryName(const std::string& fileName);

  // The validator to send as If-Range with the range request; none when the bytes on disk start over.
  std::optional<std::string> IfRangeValidator() const;

  int64_t sumLength() const { return _sumLength; }
  int64_t nowLength() const { return _nowLength; }
  // Bytes on disk over the expected total; 0 while no total is known.
  double downloadProgress() const { return _sumLength == 0 ? 0.0 : double(_nowLength) / double(_sumLength); }
  bool IsDone() const { return isDone; }
  const std::string& targetPath() const { return _targetPath; }
  const std::string& temporaryPath() const { return _pathName; }

 private:
  static constexpr std::string_view _postfix = ".temp";

  void Finish();
  static void WriteFile(const std::string& pathName, std::string_view data);

  std::string _saveFilePath;
  std::string _fileName;
  std::string _targetPath;
  std::string _pathName;
  int64_t _maxBytes;
  int64_t _sumLength = 0;
  int64_t _nowLength = 0;
  bool isDone = false;
  bool _startOver = false;  // the temporary file holds unguarded bytes, emptied by the first reply
  std::optional<http::ResumeGuard> _guard;  // what the first reply said of the file on disk
};

}  // namespace shell
