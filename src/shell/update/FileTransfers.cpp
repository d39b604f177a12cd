#include "shell/update/FileTransfers.h"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/http/Resume.h"
#include "shell/assets/AssetKit.h"
#include "shell/update/BackgroundJobs.h"

namespace shell {
namespace {

std::string errnoText(const char* what, const std::string& path) {
  return fmt::format("{0} {1}: {2}", what, path, std::strerror(errno));
}

std::string folderOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

}  // namespace

FileTransfers::FileTransfers(Settings settings) : _settings(settings) {}

FileTransfers::~FileTransfers() {
  // Requests in flight are cancelled with their slots; installs finish on their worker, owned by the job.
  for (auto& slot : _slots)
    if (slot.request) slot.request->release();
}

void FileTransfers::Start(Record record, const std::string& url, const std::string& localPath) {
  Slot slot;
  slot.record = std::move(record);
  slot.localPath = localPath;
  slot.tempPath = localPath + ".temp";
  slot.request = http::Request::get(url);
  slot.request->saveToFile(slot.tempPath, http::FileMode::Resume);
  // The record's size caps the file: a longer body is not this file.
  slot.request->setByteLimit(slot.record->size);
  slot.request->setStallTimeout(_settings.stallTimeoutSeconds);
  slot.request->setLowSpeedLimit(_settings.lowSpeedBytesPerSecond, _settings.lowSpeedSeconds);
  slot.request->send();
  _slots.push_back(std::move(slot));
}

std::vector<FileTransfers::Done> FileTransfers::Collect() {
  std::vector<Done> ended;
  for (auto& slot : _slots) {
    if (!slot.request || !slot.request->isDone()) continue;
    http::RequestPtr request = std::move(slot.request);
    _transferredDone += request->downloadedBytes() - std::min(request->downloadedBytes(), request->resumeOffset());
    if (request->succeeded()) {
      slot.install = std::make_shared<Install>();
      BackgroundJobs::instance().post([install = slot.install, temp = slot.tempPath, local = slot.localPath,
                                       checksum = slot.record->checksum] {
        _Install(temp, local, checksum, *install);
        install->done.store(true, std::memory_order_release);
      });
      continue;
    }
    const bool contentError = request->result() == http::Result::HttpError || request->result() == http::Result::DataError;
    // An interrupted transfer keeps its prefix for the next attempt; a refused reply does not.
    if (contentError) _Discard(slot.tempPath);
    ended.push_back({slot.record, contentError ? Status::ContentError : Status::TransferError,
                     request->error().empty() ? std::string(http::resultName(request->result())) : request->error(),
                     std::nullopt});
    slot.record.reset();
  }
  for (auto& slot : _slots) {
    if (!slot.install || !slot.install->done.load(std::memory_order_acquire)) continue;
    Install& install = *slot.install;
    if (install.status == Status::Installed) {
      std::string folder = folderOf(slot.localPath);
      if (std::find(_folders.begin(), _folders.end(), folder) == _folders.end()) _folders.push_back(folder);
    }
    ended.push_back({slot.record, install.status, install.error, install.checksum});
    slot.record.reset();
  }
  std::erase_if(_slots, [](const Slot& slot) { return !slot.record; });
  return ended;
}

uint64_t FileTransfers::BytesInFlight() const {
  uint64_t bytes = 0;
  for (const auto& slot : _slots) {
    const uint64_t size = slot.record->size;
    bytes += slot.request ? std::min<uint64_t>(slot.request->downloadedBytes(), size) : size;
  }
  return bytes;
}

uint64_t FileTransfers::TransferredBytes() const {
  uint64_t bytes = _transferredDone;
  for (const auto& slot : _slots)
    if (slot.request)
      bytes += slot.request->downloadedBytes() - std::min(slot.request->downloadedBytes(), slot.request->resumeOffset());
  return bytes;
}

void FileTransfers::_Discard(const std::string& tempPath) {
  ::unlink(tempPath.c_str());
  ::unlink(http::guardPathOf(tempPath).c_str());
}

void FileTransfers::_Install(const std::string& tempPath, const std::string& localPath, uint32_t checksum,
                             Install& out) {
  out.checksum = AssetKit::ComputeFileChecksum(tempPath);
  if (!out.checksum || *out.checksum != checksum) {
    out.status = Status::ChecksumError;
    _Discard(tempPath);
    return;
  }
  int fd = ::open(tempPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) {
    out.status = Status::InstallError;
    out.error = errnoText("cannot sync", tempPath);
    if (fd >= 0) ::close(fd);
    _Discard(tempPath);
    return;
  }
  ::close(fd);
  if (::rename(tempPath.c_str(), localPath.c_str()) != 0) {
    out.status = Status::InstallError;
    out.error = errnoText("cannot rename over", localPath);
    _Discard(tempPath);
    return;
  }
  ::unlink(http::guardPathOf(tempPath).c_str());
  out.status = Status::Installed;
}

bool FileTransfers::SyncFolders(const std::vector<std::string>& folders, std::string& error) {
  for (const auto& folder : folders) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
      error = errnoText("cannot sync", folder);
      if (fd >= 0) ::close(fd);
      return false;
    }
    ::close(fd);
  }
  return true;
}

}  // namespace shell
