#include "platform/assets/AssetWorker.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/engine/Debug.h"
#include "platform/engine/MainThread.h"

namespace engine {
namespace {

class Worker {
 public:
  Worker() {
    // Jobs complete through the main-thread queue and log: make both exist first, so they outlive this worker.
    MainThread::pending();
    LocalWork::pending();
    Debug::enabled(LogType::Log);
    thread_ = std::thread([this] { loop(); });
  }
  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      jobs_.clear();
    }
    wake_.notify_one();
    thread_.join();
  }

  void push(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

 private:
  void loop() {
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

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace

void AssetWorker::run(std::function<LocalWork::Completion()> job) {
  static Worker worker;
  const LocalWork::Ticket ticket = LocalWork::begin();
  worker.push([ticket, job = std::move(job)] {
    LocalWork::Completion completion;
    try {
      completion = job();
    } catch (const std::exception& e) {
      Debug::LogError("AssetWorker: a background job failed: {0}", e.what());
    }
    LocalWork::finish(ticket, std::move(completion));
  });
}

}  // namespace engine
