#pragma once

#include <memory>
#include <variant>

#include "platform/engine/AsyncOperation.h"
#include "platform/engine/TaskHandle.h"
#include "platform/engine/Waits.h"

namespace engine {

class Routine;

// Anything a frame task can wait on. A routine is stepped until it ends (nested routines included).
using Wait = std::variant<NextFrame, WaitForSeconds, WaitForEndOfFrame, AsyncOperationPtr, TaskHandle,
                          std::shared_ptr<Routine>>;

// A routine driven from outside in steps, such as a Lua table with MoveNext and Current: the task calls
// MoveNext and, while it returns true, waits on Current before the next step.
class Routine {
 public:
  virtual ~Routine() = default;
  // Runs up to the next wait; false when the routine has ended.
  virtual bool MoveNext() = 0;
  // What the last MoveNext yielded (NextFrame for nothing).
  virtual Wait Current() = 0;
};

}  // namespace engine
