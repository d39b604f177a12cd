/*
 * Owns a coroutine until a runner takes it through release; a Task that still holds one when
 * destroyed frees it and reports the end through the shared state.
 */
#include "platform/engine/Task.h"

#include <utility>

#include "platform/engine/Debug.h"

namespace engine {

void Task::promise_type::unhandled_exception() {
  failed = true;
  // Only std::exception is caught: anything else (a Lua error unwinding) goes on to whoever resumed us.
  try {
    throw;
  } catch (const std::exception& e) {
    Debug::LogException(fmt::format("A frame task ended with an exception: {0}", e.what()));
  }
}

Task::Task(Task&& other) noexcept
    : coroutine_(std::exchange(other.coroutine_, nullptr)), state_(std::move(other.state_)) {}

Task& Task::operator=(Task&& other) noexcept {
  if (this != &other) {
    // Takes over the old coroutine, which is stopped when this local goes out of scope.
    Task dropped(std::move(*this));
    coroutine_ = std::exchange(other.coroutine_, nullptr);
    state_ = std::move(other.state_);
  }
  return *this;
}

Task::~Task() {
  if (!coroutine_) return;
  // An escaped exception also leaves the coroutine done, so the failed flag tells it from a normal
  // end.
  bool finished = coroutine_.done() && !coroutine_.promise().failed;
  coroutine_.destroy();
  state_->finish(!finished);
}

Task::Handle Task::release() { return std::exchange(coroutine_, nullptr); }

Task Task::fromRoutine(std::shared_ptr<Routine> routine) { co_await Wait(std::move(routine)); }

}  // namespace engine
