#pragma once

#include <cstdint>
#include <functional>

namespace engine {

// Background work on local files that the content waits on (bundle opens, asset reads and decodes), and
// the main-thread step that completes it. In a real-time run the step runs in the first frame after the
// work finished. With a fixed time step it runs in the frame after the one that queued the work, the frame
// loop waiting for the work when it has not finished by then: a fixed-step run takes the same frames every
// time, however fast the machine. (HTTP is not local work: it completes when the transfer does.)
class LocalWork {
 public:
  using Completion = std::function<void()>;
  using Ticket = uint64_t;

  // Main thread, when the work is queued.
  static Ticket begin();
  // Any thread, once: the work is done and `completion` (may be empty) is its main-thread step.
  static void finish(Ticket ticket, Completion completion);
  // Frame loop: runs the completions that are due, in the order the work was queued.
  static void deliver();
  // Work not completed yet (begun and not delivered).
  static size_t pending();
  // Forgets every ticket (engine reset); a late finish of one is dropped.
  static void clear();
};

}  // namespace engine
