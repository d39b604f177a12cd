#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/http/Request.h"
#include "shell/assets/XChecklistRecords.h"

namespace shell {

// The content file transfers of one download run over at most a number of kept-alive connections to the
// server (HTTP/2 streams share one where the server offers it). Each file goes to "<stored path>.temp"; one
// that holds a prefix from an interrupted attempt is resumed (a range request guarded by If-Range).
//
// Off the main thread, a finished file's CRC-32 is checked against its record on a worker; a large file is
// synced there at once, by itself. The checked files are then installed in batches: one sync of the file
// system makes the bytes of the small ones durable, they are renamed to their stored names, and each
// folder is synced once. A file is reported installed only when its name is durable, so whatever names it
// afterwards (the checklist) can be saved. Main thread only; destroying it cancels the transfers in flight
// (a check or batch under way still ends whole).
//
// With a trusted key set (ContentTrust), a file whose record carries a SHA-256 must also match it; one
// that does not is refused (DigestError) and never installed.
class FileTransfers {
 public:
  using Record = std::shared_ptr<checklist::File>;

  struct Settings {
    int maxInFlight = 8;
    int stallTimeoutSeconds = 30;
    uint32_t lowSpeedBytesPerSecond = 0;
    int lowSpeedSeconds = 0;
  };
  enum class Status { Installed, ChecksumError, DigestError, InstallError, TransferError, ContentError };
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

  // Transfers are handed to the HTTP client ahead of time, several per connection: it starts the next on a
  // connection as soon as one ends, without waiting for a frame.
  static constexpr int kQueuedPerConnection = 32;
  // A file at least this large is synced on its own as soon as it is checked, while other transfers go
  // on: most of it has been written back while it arrived, and a sync of the whole file system would
  // wait for every file still arriving as well. Smaller files share one sync per batch.
  static constexpr uint64_t kOwnSyncBytes = uint64_t{1} << 20;
  // curl's receive buffer for a file this large: fewer, larger writes. Each queued transfer holds one, so
  // fewer of them are queued: a large file keeps its connection busy for a while anyway.
  static constexpr size_t kLargeReceiveBuffer = size_t{1} << 20;
  static constexpr int kLargeQueuedPerConnection = 2;
  // Files being checked and installed no longer hold a place: transfers go on meanwhile.
  bool Full() const {
    const size_t connections = static_cast<size_t>(std::max(1, _settings.maxInFlight));
    return _transferring >= connections * kQueuedPerConnection ||
           _largeTransferring >= connections * kLargeQueuedPerConnection;
  }
  // Files transferring, being checked or being installed.
  size_t Active() const { return _slots.size(); }
  // Starts the transfer of the record's file from `url` into `localPath` (its stored path).
  void Start(Record record, const std::string& url, const std::string& localPath);
  // Every file whose transfer or install ended since the last call, in the order they ended.
  std::vector<Done> Collect();
  // Bytes of the files in flight so far (at most each record's size), for the progress figures.
  uint64_t BytesInFlight() const;
  // Bytes that came over the network in this run, without the prefixes that resumed files already held.
  uint64_t TransferredBytes() const;

 private:
  // What the workers find out about one file; `done` is set last, by the worker.
  struct Install {
    std::atomic<bool> done{false};  // installed, or failed
    Status status = Status::Installed;
    std::string error;
    std::optional<uint32_t> checksum;
    std::string sha256;  // what the file must hash to; empty: the CRC-32 alone is checked
    // At least kOwnSyncBytes: checked and synced by itself as soon as the client has the whole file.
    bool large = false;
    bool synced = false;  // the bytes are durable already
    std::string tempPath;
    std::string localPath;
  };
  struct Slot {
    Record record;
    http::RequestPtr request;          // while transferring
    std::shared_ptr<Install> install;  // once the transfer has succeeded
  };

  // The checked files waiting to be installed; one worker at a time installs whatever has gathered.
  struct Installer {
    std::mutex mutex;
    std::vector<std::shared_ptr<Install>> waiting;
    bool installing = false;
  };

  // On a worker: checks the file, then installs it with whatever else waits, unless a worker already is.
  static void _CheckAndInstall(const std::shared_ptr<Install>& install, uint32_t checksum, Installer& installer);
  // Makes the files durable, renames them and syncs their folders; sets each one's status and `done`.
  static void _InstallBatch(const std::vector<std::shared_ptr<Install>>& batch);
  static void _Discard(const std::string& tempPath);

  Settings _settings;
  std::vector<Slot> _slots;
  std::shared_ptr<Installer> _installer = std::make_shared<Installer>();
  uint64_t _transferredDone = 0;
  size_t _transferring = 0;
  size_t _largeTransferring = 0;
};

}  // namespace shell
