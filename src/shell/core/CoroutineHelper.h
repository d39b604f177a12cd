#pragma once

#include <functional>
#include <memory>

#include "platform/engine/Object.h"
#include "platform/engine/Task.h"
#include "platform/engine/TaskRunner.h"

namespace shell {

// The shared runner for frame tasks that belong to no scene object: a hidden runner object that survives
// scene loads. Lua coroutines wait on host waits through Yieldk.
class CoroutineHelper {
 public:
  // The runner component; it has no behaviour of its own.
  class CoreCoroutines : public engine::TaskRunner {};

  static constexpr const char* RunnerObjectName = "-- COROUTINES --";

  // Starts the task on the runner, creating the runner first if there is none.
  static engine::TaskHandle Run(engine::Task task);
  static engine::TaskHandle Run(std::shared_ptr<engine::Routine> routine);
  // Starts a task that waits on `y` (a routine runs as its own task and is waited for) and then calls `f`.
  static engine::TaskHandle Yieldk(engine::Wait y, std::function<void()> f);
  static void StopCoroutine(const engine::TaskHandle& c);
  static void StopAll();
  // Stops every task of the runner and forgets it; the hidden object stays, the next Run makes a new one.
  static void Destroy();

  static CoreCoroutines* runner();

 private:
  static CoreCoroutines& ensureRunner();
  static engine::Ref<CoreCoroutines> _this;
};

}  // namespace shell
