#pragma once

#include <functional>

namespace engine {

// The queue through which background threads hand results to the main thread. The frame loop drains it
// once per frame; nothing posted here runs on the posting thread.
class MainThread {
 public:
  static void post(std::function<void()> work);
  // Runs everything posted so far (work posted while draining waits for the next drain). Main thread only.
  static size_t drain();
  static size_t pending();
  // Drops everything posted and not yet run (engine reset).
  static void clear();
  // The thread that first called drain() or markCurrent() is the main thread.
  static void markCurrent();
  static bool isCurrent();
};

}  // namespace engine
