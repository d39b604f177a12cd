#pragma once

#include <functional>

#include "platform/engine/LocalWork.h"

namespace engine {

// The background thread of the asset layer: bundle opens and entry reads and decodes run here, in the
// order they were queued. A job never touches engine objects: it returns its main-thread step, which runs
// when LocalWork says (with a fixed time step, on the next frame, waited for if need be). A job that
// throws is logged and completes with nothing. Jobs still queued when the process ends are dropped.
class AssetWorker {
 public:
  // Main thread.
  static void run(std::function<LocalWork::Completion()> job);
};

}  // namespace engine
