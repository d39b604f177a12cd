#include "shell/update/DownloadRun.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "platform/engine/Debug.h"
#include "shell/update/XUpdater.h"

namespace shell {
namespace {

float fraction(uint64_t done, uint64_t total) {
  return total == 0 ? 0.0f : static_cast<float>(static_cast<double>(done) / static_cast<double>(total));
}

// Wall-clock seconds: transfers take wall time also in fixed-step runs, where the engine's clocks count frames.
float wallSeconds() {
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

DownloadRun::DownloadRun(std::shared_ptr<UpdaterHander> hander, std::shared_ptr<Queue> queue,
                         std::shared_ptr<XChecklistStorage::Listing> onDisk, FileTransfers::Settings settings,
                         Places places)
    : _hander(std::move(hander)),
      _queue(std::move(queue)),
      _onDisk(std::move(onDisk)),
      _places(std::move(places)),
      _transfers(settings) {
  // The speed is measured over the whole run, not per file.
  _hander->InitFileDownloadInfo();
  _hander->lastNodeTime = wallSeconds();
  _hander->filesDone = 0;
  _hander->filesTotal = static_cast<int32_t>(_queue->needDownloadFiles.size());
  _hander->secondsRemaining = -1;
  _lastReport = wallSeconds();
}

std::string DownloadRun::SizeText(uint64_t bytes) {
  const double megabytes = static_cast<double>(bytes) / (1 << 20);
  if (megabytes < 0.01) return fmt::format("{0:.2f}K", static_cast<double>(bytes) / 1024);
  return fmt::format("{0:.2f}M", megabytes);
}

void DownloadRun::Fill() {
  auto& queue = _queue->needDownloadFiles;
  const float now = wallSeconds();
  for (size_t waiting = queue.size(); waiting > 0 && !_transfers.Full() && !_askAbout; --waiting) {
    auto record = queue.front();
    queue.pop_front();
    if (auto it = _retries.find(record.get()); it != _retries.end() && it->second.second > now) {
      queue.push_back(record);
      continue;
    }
    _hander->currentDownloadResByte = record->size;
    _transfers.Start(record, _places.url(*record), _places.path(*record));
    engine::Debug::Log("[XUpdater._DownloadResourceFile] : {0} start download. size({1})", record->name, record->size);
  }
}

std::vector<FileTransfers::Done> DownloadRun::Collect() {
  _startProgress = _hander->progress;
  auto ended = _transfers.Collect();
  // Every file installed in this frame counts from its first report on.
  for (const auto& done : ended)
    if (done.status == FileTransfers::Status::Installed) _installedBytes += done.record->size;
  return ended;
}

bool DownloadRun::Settle(const FileTransfers::Done& done) {
  const auto& record = done.record;
  switch (done.status) {
    case FileTransfers::Status::Installed:
    case FileTransfers::Status::ChecksumError: {
      const std::string computed = done.checksum ? std::to_string(*done.checksum) : std::string("none");
      engine::Debug::Log("[XUpdater._DownloadResourceFile] Local checksum = {0} remote checksum = {1}", computed,
                         record->checksum);
      if (done.status == FileTransfers::Status::Installed) {
        engine::Debug::Log("[XUpdater._DownloadResourceFile] : {0} download done.", record->name);
        _onDisk->Add(*record, record->size);
        _hander->filesDone += 1;
      } else {
        engine::Debug::Log("[XUpdater._DownloadResourceFile] : {0} checksum error {1} : {2} .", record->name,
                           record->checksum, computed);
      }
      return true;
    }
    case FileTransfers::Status::DigestError:
      engine::Debug::LogError(
          "[XUpdater._DownloadResourceFile] : {0} does not match the SHA-256 of its signed record: refused",
          record->name);
      return false;
    case FileTransfers::Status::InstallError:
      engine::Debug::LogError("[XUpdater._DownloadResourceFile] : {0} cannot be put in place: {1}", record->name,
                              done.error);
      return true;
    case FileTransfers::Status::TransferError:
    case FileTransfers::Status::ContentError:
      engine::Debug::Log("[XUpdater._DownloadResourceFile] Error Message = {0}", done.error);
      engine::Debug::Log("[XUpdater._DownloadResourceFile] : {0} download failed, reason : {1} .", record->name,
                         done.error);
      return true;
  }
  return true;
}

void DownloadRun::Measure() {
  UpdaterHander& hander = *_hander;
  hander.downloadedByte = std::min<uint64_t>(_installedBytes + _transfers.BytesInFlight(), hander.totalByte);
  hander.progress = fraction(hander.downloadedByte, hander.totalByte);
  const float now = wallSeconds();
  const float done = static_cast<float>(static_cast<double>(_transfers.TransferredBytes()) / (1 << 20));
  // The first sample comes with the first bytes, so that the text is never blank while files arrive; it
  // still spans the least time between samples, since the first bytes come in a burst and a few
  // milliseconds of it would read as many times the rate the server sends at.
  const bool first = hander.averageCount == 0 && done > 0 && now > hander.lastNodeTime;
  if (!first && now - hander.lastNodeTime <= hander.timeThreshold) return;
  const float span = std::max(now - hander.lastNodeTime, hander.timeThreshold);
  const float speed = std::max(0.0f, done - hander.lastNodeProcess) / span;
  // Until the ring is full, the mean is over this run's samples only.
  const float average = XUpdater::_CalDownloadAverage(
      hander.averageCount, std::min(hander.averageCount + 1, UpdaterHander::MAX_AVERAGE_COUNT), hander.averageList,
      speed);
  hander.lastNodeProcess = done;
  hander.lastNodeTime = now;
  hander.averageCount += 1;
  hander.downloadSpeedFormat = average < 1 ? fmt::format("{0:.1f}{1}", average * 1000, "KB/S")
                                           : fmt::format("{0:.1f}{1}", average, "MB/S");
  const double left = static_cast<double>(hander.totalByte - hander.downloadedByte);
  hander.secondsRemaining = left <= 0 ? 0 : average > 0 ? static_cast<float>(left / (average * double(1 << 20))) : -1;
}

std::string DownloadRun::Info(bool afterFile) const {
  std::string text = fmt::format("{0}    {1}", SizeText(_hander->totalByte), _hander->downloadSpeedFormat);
  return afterFile ? text + " " : text;
}

void DownloadRun::Reported() { _lastReport = wallSeconds(); }

void DownloadRun::Retry(const Record& record) {
  _queue->unDownloadFileList.push_back(record);
  auto& [failures, notBefore] = _retries[record.get()];
  failures += 1;
  notBefore = wallSeconds() + XUpdater::RetryDelay(failures);
  if (_queue->unDownloadFileList.size() < static_cast<size_t>(XUpdater::MAX_RETRY_ENTRY_COUNT) || _askAbout) {
    _queue->needDownloadFiles.push_back(record);
  } else {
    _askAbout = record;
  }
}

DownloadRun::Record DownloadRun::Question() const {
  // Asked once the files in flight have ended, so that no answer is needed for a file that arrived.
  return _transfers.Active() == 0 ? _askAbout : nullptr;
}

void DownloadRun::RetryAfterAnswer() {
  _retries[_askAbout.get()].second = 0;
  _queue->needDownloadFiles.push_back(std::move(_askAbout));
  _askAbout.reset();
  _queue->unDownloadFileList.clear();
}

bool DownloadRun::QuietReportDue() {
  Measure();
  // The figures move on during a stall or a retry wait too, so the player sees the run is alive.
  const float now = wallSeconds();
  if (_hander->progress <= _startProgress && now - _lastReport < kQuietReportSeconds) return false;
  _lastReport = now;
  return true;
}

}  // namespace shell
