#pragma once

#include <memory>

#include "platform/engine/AsyncOperation.h"

namespace engine {

// An AsyncOperation that its maker completes by hand (scene loads, unloads, the unload of unused assets).
class CompletableOperation : public AsyncOperation {
 public:
  static std::shared_ptr<CompletableOperation> make() { return std::make_shared<CompletableOperation>(); }

  void reportProgress(float p) { setProgress(p); }
  // Main thread only; finishing twice is a no-op.
  void finish() { complete(); }
};

}  // namespace engine
