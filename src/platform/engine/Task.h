#pragma once

#include <coroutine>
#include <memory>

#include "platform/engine/Routine.h"
#include "platform/engine/TaskHandle.h"
#include "platform/engine/TaskWait.h"

namespace engine {

// A frame task: a C++20 coroutine that waits with co_await on a NextFrame, WaitForSeconds,
// WaitForEndOfFrame, any AsyncOperationPtr, another task's TaskHandle or a Routine. It starts eagerly:
// calling the coroutine function runs it at once up to its first wait. Hand it to a TaskRunner
// (StartCoroutine), which resumes it frame by frame; a Task dropped without a runner is stopped.
// An exception escaping the body is logged with Debug::LogException and ends the task.
class Task {
 public:
  struct promise_type {
    std::shared_ptr<TaskState> state = std::make_shared<TaskState>();
    TaskWait wait;
    bool failed = false;

    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception();

    struct Awaiter {
      Wait what;
      bool await_ready() const noexcept { return false; }
      bool await_suspend(std::coroutine_handle<promise_type> h) { return h.promise().wait.begin(std::move(what)); }
      void await_resume() const noexcept {}
    };
    Awaiter await_transform(Wait what) { return Awaiter{std::move(what)}; }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task(Task&& other) noexcept;
  Task& operator=(Task&& other) noexcept;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task();

  TaskHandle handle() const { return TaskHandle(state_); }
  // Whether the body already ran to its end (before any runner resumed it).
  bool done() const { return !coroutine_ || coroutine_.done(); }

  // A task that steps `routine` until it ends.
  static Task fromRoutine(std::shared_ptr<Routine> routine);

 private:
  friend class TaskRunner;
  explicit Task(Handle coroutine) : coroutine_(coroutine), state_(coroutine.promise().state) {}
  Handle release();

  Handle coroutine_;
  std::shared_ptr<TaskState> state_;
};

}  // namespace engine
