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
  struct State {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
  };
  auto state = std::make_shared<State>();
  instance().post([job = std::move(job), state] {
    job();
    {
      std::lock_guard lock(state->mutex);
      state->done = true;
    }
    state->ended.notify_all();
  });
  const auto finished = [&] {
    std::lock_guard lock(state->mutex);
    return state->done;
  };
  {
    // A short job (a small checklist read or saved) ends within this frame rather than a frame later.
    std::unique_lock lock(state->mutex);
    if (state->ended.wait_for(lock, kInlineWait, [&] { return state->done; })) co_return;
  }
  while (!finished()) co_await engine::NextFrame{};
}

}  // namespace shell
