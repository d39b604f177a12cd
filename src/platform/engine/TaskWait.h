#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/FramePhase.h"
#include "platform/engine/Routine.h"

namespace engine {

// The wait a suspended frame task is in. A routine is stepped one step per frame while the wait on its
// Current is over; a routine yielding a routine steps the inner one first.
class TaskWait {
 public:
  // Starts waiting on `what` now; false when there is nothing to wait for (a routine that ends at its
  // first step). Exceptions from a routine's MoveNext propagate.
  bool begin(Wait what);
  enum class Poll {
    Waiting,  // not over yet
    Stepped,  // a routine took a step and waits again
    Over,
  };
  // Checks the wait in this pass; exceptions from a routine's MoveNext propagate.
  Poll poll(FramePhase phase);

 private:
  void setLeaf(Wait leaf);
  bool leafReady(FramePhase phase) const;
  // Steps the innermost routine until it yields something other than a routine; false once all ended.
  bool stepRoutines();

  Wait leaf_;
  int64_t frame_ = 0;
  FramePhase phase_ = FramePhase::BetweenFrames;
  double until_ = 0;
  std::vector<std::shared_ptr<Routine>> routines_;
};

}  // namespace engine
