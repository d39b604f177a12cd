#pragma once

#include <chrono>
#include <functional>

#include "platform/engine/Task.h"
#include "platform/engine/WorkerThreads.h"

namespace shell {

// A few worker threads for the update's file work (checksums, fsync, renames, folder listings), so that
// the frame loop never waits on the disk. Jobs touch files only, never engine objects or Lua; whoever
// posts one polls a flag of its own from the main thread. Process-wide; the threads stop at exit.
class BackgroundJobs {
 public:
  static BackgroundJobs& instance();
  explicit BackgroundJobs(unsigned threads) : workers_(threads) {}

  void post(std::function<void()> job) { workers_.post(std::move(job)); }

  // A frame task that runs `job` on a worker and ends in the frame it finishes in when that is within
  // kInlineWait, else on the first frame after it has finished.
  static constexpr std::chrono::microseconds kInlineWait{1500};
  static engine::Task Await(std::function<void()> job);

 private:
  engine::WorkerThreads workers_;
};

}  // namespace shell
