/*
 * Records a task's end once and runs its callbacks, or runs a late callback at once.
 */
#include "platform/engine/TaskHandle.h"

#include "platform/engine/Debug.h"

namespace engine {

void TaskState::finish(bool wasStopped) {
  if (done) return;
  done = true;
  stopped = wasStopped;
  // With done already set and the list moved out, a callback can register another without
  // disturbing this loop.
  auto callbacks = std::move(onDone);
  onDone.clear();
  for (auto& callback : callbacks) {
    try {
      callback();
    } catch (const std::exception& e) {
      Debug::LogException(fmt::format("A frame task's completion callback failed: {0}", e.what()));
    }
  }
}

void TaskHandle::onDone(std::function<void()> callback) const {
  if (isDone()) {
    callback();
    return;
  }
  state_->onDone.push_back(std::move(callback));
}

}  // namespace engine
