#pragma once

#include <functional>

namespace engine {

// The background thread of the asset layer: bundle opens and entry reads and decodes run here, in the
// order they were queued. Jobs never touch engine objects; they hand their results to the main thread
// with MainThread::post. Jobs still queued when the process ends are dropped.
class AssetWorker {
 public:
  static void run(std::function<void()> job);
};

}  // namespace engine
