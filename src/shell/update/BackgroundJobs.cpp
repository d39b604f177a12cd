#include "shell/update/BackgroundJobs.h"

#include <algorithm>

#include "platform/engine/Waits.h"

namespace shell {

BackgroundJobs& BackgroundJobs::instance() {
  static BackgroundJobs jobs(std::clamp(std::thread::hardware_concurrency(), 2u, 4u));
  return jobs;
}

BackgroundJobs::BackgroundJobs(unsigned threads) {
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
}

BackgroundJobs::~BackgroundJobs() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void BackgroundJobs::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void BackgroundJobs::run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

engine::Task BackgroundJobs::Await(std::function<void()> job) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  instance().post([job = std::move(job), done] {
    job();
    done->store(true, std::memory_order_release);
  });
  while (!done->load(std::memory_order_acquire)) co_await engine::NextFrame{};
}

}  // namespace shell
