#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/engine/AsyncOperation.h"
#include "platform/engine/MainThread.h"

namespace testsupport {

// Stands in for the frame loop: drains the main-thread queue about once a millisecond until `done` holds
// or `seconds` have passed, and answers whether it held.
inline bool pumpUntil(const std::function<bool()>& done, double seconds = 10) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    engine::MainThread::drain();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

inline bool pumpUntilDone(const engine::AsyncOperation& operation, double seconds = 10) {
  return pumpUntil([&] { return operation.isDone(); }, seconds);
}

// Drains for `seconds` whatever happens, to show that something does not happen.
inline void pumpFor(double seconds) {
  pumpUntil([] { return false; }, seconds);
}

}  // namespace testsupport
