#pragma once

#include <functional>
#include <memory>

namespace shell {

// An answer to one of the update's questions, handed to Lua as a callable object: Lua answers with
// `ok()` (or `ok:Invoke()`). Only the first call of a callback does anything.
class ComfirmCallback {
 public:
  explicit ComfirmCallback(std::function<void()> action) : _action(std::move(action)) {}

  void Invoke();

 private:
  std::function<void()> _action;
};

}  // namespace shell
