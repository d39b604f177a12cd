#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace engine {

// An operation that completes on a later frame (HTTP request, bundle open, asset or scene load, unload of
// unused assets). Completion always happens on the main thread; frame tasks can co_await it.
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;

  bool isDone() const { return done_; }
  float progress() const { return done_ ? 1.0f : progress_; }

  // Runs `callback` on the main thread once the operation is done; at once if it already is.
  void onCompleted(std::function<void()> callback) {
    if (done_) {
      callback();
      return;
    }
    callbacks_.push_back(std::move(callback));
  }

 protected:
  void setProgress(float p) { progress_ = p; }
  // Main thread only. Completing twice is a no-op.
  void complete() {
    if (done_) return;
    done_ = true;
    auto callbacks = std::move(callbacks_);
    callbacks_.clear();
    for (auto& c : callbacks) c();
  }

 private:
  bool done_ = false;
  float progress_ = 0.0f;
  std::vector<std::function<void()>> callbacks_;
};

using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

}  // namespace engine
