#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/engine/Task.h"

namespace shell {

// A few worker threads for the update's file work (checksums, fsync, renames, folder listings), so that
// the frame loop never waits on the disk. Jobs touch files only, never engine objects or Lua; whoever
// posts one polls a flag of its own from the main thread. Process-wide; the threads stop at exit.
class BackgroundJobs {
 public:
  static BackgroundJobs& instance();
  explicit BackgroundJobs(unsigned threads);
  ~BackgroundJobs();
  BackgroundJobs(const BackgroundJobs&) = delete;
  BackgroundJobs& operator=(const BackgroundJobs&) = delete;

  void post(std::function<void()> job);

  // A frame task that runs `job` on a worker and ends in the frame it finishes in when that is within
  // kInlineWait, else on the first frame after it has finished.
  static constexpr std::chrono::microseconds kInlineWait{1500};
  static engine::Task Await(std::function<void()> job);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace shell
