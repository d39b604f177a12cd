#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "shell/assets/XChecklist.h"
#include "shell/update/FileTransfers.h"
#include "shell/update/UpdaterHander.h"

namespace shell {

// The file work of one download run, a step at a time: it fills the free transfer slots, logs how each
// ended file came out, books it (an installed file joins the listing, a failed one waits to be tried again
// or, after the run's third failed attempt, for the player's answer) and keeps the handler's progress,
// speed and time figures. XUpdater drives it once a frame and does the reporting and the asking. The
// transfers in flight are cancelled with it. Main thread only.
class DownloadRun {
 public:
  using Record = std::shared_ptr<XChecklist::File>;
  // The files still to download in a run and its failed attempts.
  struct Queue {
    std::deque<Record> needDownloadFiles;
    std::vector<Record> unDownloadFileList;
  };
  // Where a record's file comes from and where it goes: its address and its stored path.
  struct Places {
    std::function<std::string(const XChecklist::File&)> url;
    std::function<std::string(const XChecklist::File&)> path;
  };

  // A run reports at least this often, also while nothing moves.
  static constexpr float kQuietReportSeconds = 0.5f;

  // Starts the run's speed measurement on the handler.
  DownloadRun(std::shared_ptr<UpdaterHander> hander, std::shared_ptr<Queue> queue,
              std::shared_ptr<XChecklistStorage::Listing> onDisk, FileTransfers::Settings settings, Places places);

  // Nothing queued and nothing in flight.
  bool Finished() const { return _queue->needDownloadFiles.empty() && _transfers.Active() == 0; }
  // Starts queued files whose retry wait is over while the transfers have room; none while a question waits.
  // Throws for a record whose name is unsafe.
  void Fill();
  // The files that ended since the last call; the installed ones count towards the figures at once.
  std::vector<FileTransfers::Done> Collect();
  // Logs how the file came out; an installed one joins the listing. False for a file that must end the run:
  // the same bytes would come again.
  bool Settle(const FileTransfers::Done& done);
  // Brings the handler's progress, speed and time left up to date.
  void Measure();
  // The report's text: the run's size and speed; after a file, with a trailing space.
  std::string Info(bool afterFile) const;
  // A report went out now.
  void Reported();
  // Counts a failed attempt: the file is queued again after its wait, or held for the player's answer.
  void Retry(const Record& record);
  // The file whose failures need the player's answer, once the files in flight have ended; none else.
  Record Question() const;
  // The player chose to go on: the held file is queued at once and the count of failures starts over.
  void RetryAfterAnswer();
  // Measures after a frame in which no file ended, and answers whether the figures should be reported:
  // when they rose in the frame, or after kQuietReportSeconds without a report.
  bool QuietReportDue();

  // A run's size as the reports show it: megabytes with two decimals, kilobytes below a hundredth of one,
  // which would read "0.00M".
  static std::string SizeText(uint64_t bytes);

 private:
  std::shared_ptr<UpdaterHander> _hander;
  std::shared_ptr<Queue> _queue;
  std::shared_ptr<XChecklistStorage::Listing> _onDisk;
  Places _places;
  FileTransfers _transfers;
  float _lastReport = 0;
  float _startProgress = 0;  // the progress before the frame's files were collected
  uint64_t _installedBytes = 0;
  // Per record: failed attempts, and when the next one may start.
  std::unordered_map<const XChecklist::File*, std::pair<int32_t, float>> _retries;
  Record _askAbout;
};

}  // namespace shell
