#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Task.h"
#include "platform/engine/TaskHandle.h"
#include "shell/assets/XChecklist.h"
#include "shell/update/DownloadRun.h"
#include "shell/update/IGatewayAdapter.h"
#include "shell/update/UpdateStage.h"
#include "shell/update/UpdaterHander.h"

namespace shell {

// Brings the installed content up to the version that the content server offers, and fetches optional
// module bundles on request. Driven from Lua; runs as frame tasks on the shared runner, reports every
// stage through the handler and ends, unless stopped, with exactly one final report: Finish, DownloadApk,
// ServerMaintantence, DiskFull (the files would not fit in the free space) or LagNet.
//
// Files travel several at once (FileTransfers); every file that ended in a frame is reported in that
// frame, and the disk work (parsing the server checklist, listing the folders, checksums, syncs, renames,
// saving) runs on worker threads, so no frame waits on the disk or on the number of records.
//
// On disk, a crash at any point leaves a readable installed checklist that names only whole files, or
// none: every file is downloaded to "<stored name>.temp" (resumed from there after an interruption),
// checked against its CRC-32 and moved to its stored name durably, and the checklist is saved
// (atomically) only once every file it names is in place. One run at a time; main thread only.
class XUpdater {
 public:
  using UpdateStage = shell::UpdateStage;
  using ComfirmState = UpdaterHander::ComfirmState;

  static constexpr int32_t MAX_RETRY_ENTRY_COUNT = 3;
  static constexpr const char* externalCheckListDependAppVersionPrefKey = "externalCheckListDependAppVersion";
  // The most bytes a server checklist may have.
  static constexpr uint64_t kMaxChecklistBytes = uint64_t{64} << 20;

  // The gateway of the current or last update; Lua may read and replace it.
  static inline std::shared_ptr<IGatewayAdapter> gateway;

  // Settings of the transfers. Seconds without a byte after which the server checklist or a content
  // file transfer fails; a transfer slower than minimumTransferSpeed bytes a second for as long fails
  // the same way (0 is no minimum).
  static constexpr int32_t kTransferStallTimeout = 30;
  static constexpr uint32_t kMinimumTransferSpeed = 1024;
  static constexpr int32_t kMaxConcurrentDownloads = 8;
  static constexpr float kRetryBackoffSeconds = 1;
  static inline int32_t transferStallTimeout = kTransferStallTimeout;
  static inline uint32_t minimumTransferSpeed = kMinimumTransferSpeed;
  // Connections to the content server at once; more transfers wait in the HTTP client for a free one.
  static inline int32_t maxConcurrentDownloads = kMaxConcurrentDownloads;
  // Wait before the first retry of a failed file; it doubles with every further failure of that file.
  static inline float retryBackoffSeconds = kRetryBackoffSeconds;
  static constexpr float kMaxRetryBackoffSeconds = 30;
  // The wait before the attempt that follows `failures` failed attempts of a file.
  static float RetryDelay(int32_t failures);

  static void BeginUpdate(std::shared_ptr<UpdaterHander> hander, int32_t httpTimeout, bool verifyLocalChecklist);
  static void BeginDownloadMods(std::shared_ptr<UpdaterHander> hander, int32_t httpTimeout,
                                std::vector<std::string> bundles);
  // True when there is no current checklist or it lacks the bundle (logged); else whether the bundle's
  // file is there.
  static bool IsModDownloaded(const std::string& bundleName);
  static void StopUpdateOrDownload() { Clear(); }
  // Stops the run and drops the handler's callbacks; the working checklist and the gateway stay.
  static void Clear();

  // Stores the speed sample in the ring and answers the mean of the ring.
  static float _CalDownloadAverage(int32_t currentCount, int32_t maxCount,
                                   std::array<float, UpdaterHander::MAX_AVERAGE_COUNT>& averageList,
                                   float currentSpeed);

 private:
  using DownloadQueue = DownloadRun::Queue;
  enum class Answer { Pending, Accepted, Refused };
  // What an update will do, worked out off the main thread from the server checklist and the disk.
  struct UpdatePlan {
    std::shared_ptr<XChecklist::XChecklistConfig> config;
    XChecklistStorage::Listing onDisk;
    std::deque<XChecklist::FileDiff> diffs;
    // Records that the new version does not change whose file on disk has another size or is recorded
    // as damaged.
    std::vector<std::shared_ptr<XChecklist::File>> wrongSize;
    std::vector<std::string> damaged;  // the damaged files recorded when the run began (DamagedFiles)
    std::string error;  // why the server checklist was refused
  };

  static engine::Task _DoUpdate(bool verifyLocalChecklist);
  static engine::Task _FetchlocalChecklist(bool verifyLocalChecklist);
  static engine::Task _FetchRemoteGateway();
  static engine::Task _UpdateResource();
  // Files that the run installs are added to the plan's listing.
  static engine::Task _DownloadBaseResourceList(std::shared_ptr<UpdatePlan> plan);
  // Downloads every file of the queue, several at once (DownloadRun), with the reports and questions of a run.
  static engine::Task _DownloadResourceFiles(std::shared_ptr<DownloadQueue> queue,
                                             std::shared_ptr<XChecklistStorage::Listing> onDisk);
  static engine::Task _DoDwonloadMods(std::vector<std::string> bundleNames);
  // Asks the handler and waits until the answer has come.
  static engine::Task _Ask(std::shared_ptr<UpdaterHander> hander, ComfirmState state, std::shared_ptr<Answer> answer);

  // The persistent folders, made when missing.
  static XChecklistStorage _PersistentStorage();
  // Lists them, with sizes, on a worker thread.
  static engine::Task _ListPersistentFiles(std::shared_ptr<XChecklistStorage::Listing> listing);
  // Whether the record's stored file is on disk at the record's size; a file of another size is logged.
  static bool _Intact(const XChecklist::File& file, const XChecklistStorage::Listing& onDisk);
  // Whether the queue's files fit in the free space of persistent storage; when they do not, logs why and
  // ends the run with DiskFull.
  static engine::Task _CheckDiskSpace(std::shared_ptr<DownloadQueue> queue, const char* logPrefix,
                                      std::shared_ptr<bool> fits);
  // Sets the download totals of the queue on the handler and reports them.
  static void _BeginDownloadRun(UpdaterHander& hander, const DownloadQueue& queue, const char* logPrefix);
  // Stops the run; the handler of the next run, when given, keeps its callbacks.
  static void _Stop(const std::shared_ptr<UpdaterHander>& next);
  static void _Report(UpdateStage stage, float progress, const std::string& info);
  // The first error of a run, reported with progress 1 as the player is told of a failed connection.
  static void _PostError(UpdateStage stage, std::string_view reason = {});
  // A failure of the shell's own that the driver's list of failures does not name (a setting it refuses, a
  // save that failed, a step that threw): reported once like _PostError, with the progress the run reached.
  static void _PostErrorAtProgress(UpdateStage stage, std::string_view reason = {});
  // A LagNet names its reason in a warning line (seen with --log-level warning or info).
  static void _SayWhy(UpdateStage stage, std::string_view reason);
  // A failure nobody foresaw inside a step: logged, and the run ends with LagNet.
  static void _Unexpected(const char* step, const std::exception& e);
  static std::string _resourceRoot();
  static std::string _ContentUrl(const XChecklist::File& file);
  // The stored file's path in persistent storage (the folder is created); throws for an unsafe name.
  static std::string _GetResPersistentPath(const XChecklist::File& file);
  static std::string _InstalledChecklistPath();

  static inline int32_t _httpTimeout = 10;
  static inline engine::TaskHandle _currentCorutine;
  static inline bool _has_error = false;
  static inline std::shared_ptr<UpdaterHander> _updaterHander;
  static inline std::shared_ptr<XChecklist> _templocalChecklist;
  static inline uint64_t _runCount = 0;  // rises with every Clear, so a run started during one is stopped
};

}  // namespace shell
