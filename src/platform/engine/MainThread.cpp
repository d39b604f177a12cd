/*
 * Passes closures from any thread to the main thread through a mutex-guarded queue. The thread id
 * is kept in an atomic, so isCurrent needs no lock.
 */
#include "platform/engine/MainThread.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

namespace engine {
namespace {

struct Queue {
  std::mutex mutex;
  std::deque<std::function<void()>> work;
  std::atomic<std::thread::id> mainId{};
};

Queue& queue() {
  static Queue q;
  return q;
}

}  // namespace

void MainThread::post(std::function<void()> work) {
  std::lock_guard lock(queue().mutex);
  queue().work.push_back(std::move(work));
}

size_t MainThread::drain() {
  markCurrent();
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(queue().mutex);
    batch.swap(queue().work);
  }
  // Runs without the lock, so the work may itself call post.
  for (auto& w : batch) w();
  return batch.size();
}

size_t MainThread::pending() {
  std::lock_guard lock(queue().mutex);
  return queue().work.size();
}

void MainThread::clear() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(queue().mutex);
    // The closures are destroyed after the lock is released, so a destructor among them can post
    // without deadlocking.
    dropped.swap(queue().work);
  }
}

void MainThread::markCurrent() {
  std::thread::id none{};
  // The exchange succeeds only while no id is stored, so later calls change nothing.
  queue().mainId.compare_exchange_strong(none, std::this_thread::get_id());
}

bool MainThread::isCurrent() { return queue().mainId.load() == std::this_thread::get_id(); }

}  // namespace engine
