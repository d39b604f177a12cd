#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace engine {

// Shared record of one frame task's end, behind every copy of its handle.
struct TaskState {
  bool done = false;
  bool stopped = false;  // ended by StopCoroutine, its runner's destruction or an exception
  std::vector<std::function<void()>> onDone;

  // Marks the task ended and runs the onDone callbacks once.
  void finish(bool wasStopped);
};

// A started frame task as its starter and others see it: copyable, and safe to keep after the task or its
// runner is gone (it then reads as done). Other tasks can co_await it; Lua waits on it through onDone.
class TaskHandle {
 public:
  TaskHandle() = default;
  explicit TaskHandle(std::shared_ptr<TaskState> state) : state_(std::move(state)) {}

  // True once the task ended in any way; an empty handle is done.
  bool isDone() const { return !state_ || state_->done; }
  // True when the task did not run to its end.
  bool wasStopped() const { return state_ && state_->stopped; }
  // Runs `callback` on the main thread when the task ends (finished or stopped); at once if it has.
  void onDone(std::function<void()> callback) const;

  bool valid() const { return state_ != nullptr; }
  const std::shared_ptr<TaskState>& state() const { return state_; }
  friend bool operator==(const TaskHandle& a, const TaskHandle& b) { return a.state_ == b.state_; }

 private:
  std::shared_ptr<TaskState> state_;
};

}  // namespace engine
