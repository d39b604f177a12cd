#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/http/Request.h"
#include "shell/assets/XChecklistRecords.h"

namespace shell {

// The content file transfers of one download run, up to a number in flight at once over kept-alive
// connections. Each file goes to "<stored path>.temp"; one that holds a prefix from an interrupted
// attempt is resumed (a range request guarded by If-Range). A finished transfer is checked and installed
// on a worker thread: CRC-32 against the record, fsync, rename to the stored name. The folders are synced
// once, by SyncFolders, before anything that names the files is saved. Main thread only; destroying it
// cancels the transfers in flight (an install under way still ends whole).
class FileTransfers {
 public:
  using Record = std::shared_ptr<checklist::File>;

  struct Settings {
    int maxInFlight = 8;
    int stallTimeoutSeconds = 30;
    uint32_t lowSpeedBytesPerSecond = 0;
    int lowSpeedSeconds = 0;
  };
  enum class Status { Installed, ChecksumError, InstallError, TransferError, ContentError };
  struct Done {
    Record record;
    Status status;
    std::string error;                  // why a transfer or an install failed
    std::optional<uint32_t> checksum;   // what the file on disk computed to
  };

  explicit FileTransfers(Settings settings);
  ~FileTransfers();
  FileTransfers(const FileTransfers&) = delete;
  FileTransfers& operator=(const FileTransfers&) = delete;

  bool Full() const { return _slots.size() >= static_cast<size_t>(std::max(1, _settings.maxInFlight)); }
  size_t Active() const { return _slots.size(); }
  // Starts the transfer of the record's file from `url` into `localPath` (its stored path).
  void Start(Record record, const std::string& url, const std::string& localPath);
  // Every file whose transfer or install ended since the last call, in the order they ended.
  std::vector<Done> Collect();
  // Bytes of the files in flight so far (at most each record's size), for the progress figures.
  uint64_t BytesInFlight() const;
  // Bytes that came over the network in this run, without the prefixes that resumed files already held.
  uint64_t TransferredBytes() const;
  // The folders of the installed files, to sync once before the checklist that names them is saved.
  std::vector<std::string> InstalledFolders() const { return _folders; }

  // fsync of each folder; false when one cannot be synced. Runs on any thread.
  static bool SyncFolders(const std::vector<std::string>& folders, std::string& error);

 private:
  struct Install {
    std::atomic<bool> done{false};
    Status status = Status::Installed;
    std::string error;
    std::optional<uint32_t> checksum;
  };
  struct Slot {
    Record record;
    std::string localPath;
    std::string tempPath;
    http::RequestPtr request;          // while transferring
    std::shared_ptr<Install> install;  // once the transfer has succeeded
  };

  static void _Install(const std::string& tempPath, const std::string& localPath, uint32_t checksum, Install& out);
  static void _Discard(const std::string& tempPath);

  Settings _settings;
  std::vector<Slot> _slots;
  std::vector<std::string> _folders;
  uint64_t _transferredDone = 0;
};

}  // namespace shell
