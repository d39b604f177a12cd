#pragma once

#include "platform/engine/Task.h"
#include "platform/engine/TaskHandle.h"

namespace shell {

// A step of a frame task, run as a task of its own on the shared runner while the caller waits for it:
//
//   StepTask step(_FetchRemoteGateway());
//   if (!step.done()) co_await step.handle();
//
// The step belongs to the caller: when the caller's frame goes (it was stopped), the step is stopped too,
// so a stopped run never goes on inside one of its steps.
class StepTask {
 public:
  explicit StepTask(engine::Task task);
  ~StepTask();
  StepTask(const StepTask&) = delete;
  StepTask& operator=(const StepTask&) = delete;

  bool done() const { return handle_.isDone(); }
  const engine::TaskHandle& handle() const { return handle_; }

 private:
  engine::TaskHandle handle_;
};

}  // namespace shell
