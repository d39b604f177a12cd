#include "shell/update/FileTransfers.h"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/engine/Files.h"
#include "platform/http/Client.h"
#include "platform/http/Resume.h"
#include "shell/assets/AssetKit.h"
#include "shell/assets/Sha256.h"
#include "shell/update/BackgroundJobs.h"
#include "shell/update/ContentTrust.h"

namespace shell {
namespace {

std::string errnoText(const char* what, const std::string& path) {
  return fmt::format("{0} {1}: {2}", what, path, std::strerror(errno));
}

std::string folderOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

}  // namespace

FileTransfers::FileTransfers(Settings settings) : _settings(settings) {
  http::Client::instance()->setMaxConnectionsPerHost(std::max(1, _settings.maxInFlight));
}

FileTransfers::~FileTransfers() {
  // Requests in flight are cancelled with their slots; installs finish on their worker, owned by the job.
  for (auto& slot : _slots)
    if (slot.request) slot.request->release();
  http::Client::instance()->setMaxConnectionsPerHost(0);
}

void FileTransfers::Start(Record record, const std::string& url, const std::string& localPath) {
  Slot slot;
  slot.record = std::move(record);
  slot.install = std::make_shared<Install>();
  slot.install->localPath = localPath;
  slot.install->tempPath = localPath + ".temp";
  if (ContentTrust::Enabled()) slot.install->sha256 = slot.record->sha256.str();
  slot.request = http::Request::get(url);
  slot.request->saveToFile(slot.install->tempPath, http::FileMode::Resume);
  // A large file syncs itself, which takes a while: that starts as soon as the file is whole, not in the
  // frame that collects the request. Small files wait for that frame, so that they gather in one batch.
  slot.install->large = slot.record->size >= kOwnSyncBytes;
  if (slot.install->large) {
    slot.request->onFileSaved([install = slot.install, checksum = slot.record->checksum,
                               installer = _installer](std::optional<uint32_t> computed) {
      install->checksum = computed;
      BackgroundJobs::instance().post([install, checksum, installer] { _CheckAndInstall(install, checksum, *installer); });
    });
  }
  // The record's size caps the file: a longer body is not this file.
  slot.request->setByteLimit(slot.record->size);
  slot.request->setStallTimeout(_settings.stallTimeoutSeconds);
  slot.request->setLowSpeedLimit(_settings.lowSpeedBytesPerSecond, _settings.lowSpeedSeconds);
  if (slot.install->large) slot.request->setReceiveBuffer(kLargeReceiveBuffer);
  slot.request->send();
  ++_transferring;
  if (slot.install->large) ++_largeTransferring;
  _slots.push_back(std::move(slot));
}

std::vector<FileTransfers::Done> FileTransfers::Collect() {
  std::vector<Done> ended;
  for (auto& slot : _slots) {
    if (!slot.request || !slot.request->isDone()) continue;
    http::RequestPtr request = std::move(slot.request);
    --_transferring;
    if (slot.install->large) --_largeTransferring;
    _transferredDone += request->receivedBytes();
    if (request->succeeded()) {
      if (slot.install->large) continue;  // started when the file was whole
      // The client worked the checksum out as it wrote the file; the file is read again only without it.
      slot.install->checksum = request->fileChecksum();
      BackgroundJobs::instance().post([install = slot.install, checksum = slot.record->checksum,
                                       installer = _installer] { _CheckAndInstall(install, checksum, *installer); });
      continue;
    }
    const bool contentError = request->result() == http::Result::HttpError || request->result() == http::Result::DataError;
    // An interrupted transfer keeps its prefix for the next attempt; a refused reply does not.
    if (contentError) _Discard(slot.install->tempPath);
    ended.push_back({slot.record, contentError ? Status::ContentError : Status::TransferError,
                     request->error().empty() ? std::string(http::resultName(request->result())) : request->error(),
                     std::nullopt});
    slot.record.reset();
  }
  for (auto& slot : _slots) {
    if (!slot.record || slot.request || !slot.install->done.load(std::memory_order_acquire)) continue;
    const Install& install = *slot.install;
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
      bytes += slot.request->receivedBytes();
  return bytes;
}

void FileTransfers::_Discard(const std::string& tempPath) {
  ::unlink(tempPath.c_str());
  ::unlink(http::guardPathOf(tempPath).c_str());
}

void FileTransfers::_CheckAndInstall(const std::shared_ptr<Install>& install, uint32_t checksum, Installer& installer) {
  if (!install->checksum) install->checksum = AssetKit::ComputeFileChecksum(install->tempPath);
  if (!install->checksum || *install->checksum != checksum) {
    install->status = Status::ChecksumError;
    _Discard(install->tempPath);
    install->done.store(true, std::memory_order_release);
    return;
  }
  if (!install->sha256.empty() && Sha256::OfFile(install->tempPath) != install->sha256) {
    install->status = Status::DigestError;
    _Discard(install->tempPath);
    install->done.store(true, std::memory_order_release);
    return;
  }
  if (install->large) {
    int fd = ::open(install->tempPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fdatasync(fd) != 0) {
      install->status = Status::InstallError;
      install->error = errnoText("cannot sync", install->tempPath);
      _Discard(install->tempPath);
      if (fd >= 0) ::close(fd);
      install->done.store(true, std::memory_order_release);
      return;
    }
    ::close(fd);
    install->synced = true;
  }
  std::unique_lock lock(installer.mutex);
  installer.waiting.push_back(install);
  if (installer.installing) return;  // that worker takes this file in its next batch
  installer.installing = true;
  while (!installer.waiting.empty()) {
    auto batch = std::move(installer.waiting);
    installer.waiting.clear();
    lock.unlock();
    _InstallBatch(batch);
    lock.lock();
  }
  installer.installing = false;
}

void FileTransfers::_InstallBatch(const std::vector<std::shared_ptr<Install>>& batch) {
  const auto failAll = [&](const std::string& error) {
    for (const auto& install : batch) {
      install->status = Status::InstallError;
      install->error = error;
      _Discard(install->tempPath);
      install->done.store(true, std::memory_order_release);
    }
  };
  // One sync of the file system makes every small file of the batch durable, far cheaper than one fsync each.
  const auto unsynced = std::find_if(batch.begin(), batch.end(), [](const auto& install) { return !install->synced; });
  if (unsynced != batch.end()) {
    const std::string folder = folderOf((*unsynced)->tempPath);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::syncfs(fd) != 0) {
      failAll(errnoText("cannot sync the files in", folder));
      if (fd >= 0) ::close(fd);
      return;
    }
    ::close(fd);
  }
  std::vector<std::string> folders;
  for (const auto& install : batch) {
    if (::rename(install->tempPath.c_str(), install->localPath.c_str()) != 0) {
      install->status = Status::InstallError;
      install->error = errnoText("cannot rename over", install->localPath);
      _Discard(install->tempPath);
      continue;
    }
    ::unlink(http::guardPathOf(install->tempPath).c_str());
    std::string folder = folderOf(install->localPath);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(std::move(folder));
  }
  // Each folder once: the new names are durable before any file is reported installed.
  std::string error;
  for (const auto& folder : folders) engine::files::syncFolder(folder, &error);
  for (const auto& install : batch) {
    if (!error.empty() && install->status == Status::Installed) {
      install->status = Status::InstallError;
      install->error = error;
    }
    install->done.store(true, std::memory_order_release);
  }
}

}  // namespace shell
