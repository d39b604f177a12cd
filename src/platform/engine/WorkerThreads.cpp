/*
 * Runs posted jobs on a fixed set of threads sharing one locked queue. A post wakes one thread,
 * which takes the oldest job.
 */
#include "platform/engine/WorkerThreads.h"

#include "platform/engine/SignalStack.h"

namespace engine {

WorkerThreads::WorkerThreads(unsigned count) {
  for (unsigned i = 0; i < count; ++i) threads_.push_back(startThread([this] { run(); }));
}

WorkerThreads::~WorkerThreads() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void WorkerThreads::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void WorkerThreads::run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Tested before taking a job, so shutdown wins over queued work.
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Runs unlocked, so other threads can post and take jobs meanwhile.
    job();
  }
}

}  // namespace engine
