#include "platform/assets/AssetWorker.h"

#include <exception>

#include "platform/engine/Debug.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/WorkerThreads.h"

namespace engine {
namespace {

// Jobs complete through the main-thread queue and log: make both exist first, so they outlive the thread.
WorkerThreads& worker() {
  static WorkerThreads* threads = [] {
    MainThread::pending();
    LocalWork::pending();
    Debug::enabled(LogType::Log);
    static WorkerThreads one(1);
    return &one;
  }();
  return *threads;
}

}  // namespace

void AssetWorker::run(std::function<LocalWork::Completion()> job) {
  const LocalWork::Ticket ticket = LocalWork::begin();
  worker().post([ticket, job = std::move(job)] {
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
