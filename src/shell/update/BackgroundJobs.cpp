/*
 * Runs jobs on a small shared pool and lets a frame task wait for one, first by a brief block,
 * then by checking once a frame.
 */
#include "shell/update/BackgroundJobs.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/engine/Waits.h"

namespace shell {

BackgroundJobs& BackgroundJobs::instance() {
  // hardware_concurrency may return 0 when unknown, which gives 2 threads; 16 cores give 4.
  static BackgroundJobs jobs(std::clamp(std::thread::hardware_concurrency(), 2u, 4u));
  return jobs;
}

engine::Task BackgroundJobs::Await(std::function<void()> job) {
  struct State {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
  };
  // Shared by the job and the waiting task, so the job can still set the flag if the task is
  // dropped first.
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
