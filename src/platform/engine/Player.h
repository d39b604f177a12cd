#pragma once

#include <cstdint>
#include <functional>

#include "platform/engine/FramePhase.h"

namespace engine {

// The frame loop. One step: advance time; apply injected input and drain the main-thread queue
// (background completions, engine messages) and the local work that is due (LocalWork: with a fixed step
// the frame waits for it); finish pending scene loads, unloads and asset unloads;
// Start for components that have not started, Update, the frame hooks; resume frame tasks whose wait is over; LateUpdate;
// the GUI pass; end-of-frame waits; deferred destroys.
class Player {
 public:
  struct RunLimits {
    int64_t maxFrames = 0;   // 0: no limit
    double maxSeconds = 0;   // unscaled seconds of the run; 0: no limit
  };

  // One frame: Time::fixedStep() long, or as long as it really took since the previous one.
  static void step();
  // Steps until Application::Quit() or a limit is reached, pacing frames to the target frame rate (or
  // the vertical sync) unless a fixed step is set. However it ends, every component gets OnApplicationQuit.
  // Returns the number of frames run.
  static int64_t run(const RunLimits& limits);
  static int64_t run() { return run(RunLimits()); }
  static FramePhase phase();
  // Runs after the GUI pass of every step, before end-of-frame waits (the drawing layer renders the
  // frame here; the engine cannot depend on it). An empty function removes it.
  static void setRenderStep(std::function<void()> step);

  // Application events, delivered at once to every enabled component of an active object when they
  // change what the last one said (the application starts focused and not paused).
  static void sendApplicationFocus(bool focused);
  static void sendApplicationPause(bool paused);
  // OnApplicationQuit to every enabled component of an active object (once per quit).
  static void sendApplicationQuit();

  // Resets the engine's process state: destroys every scene and object, clears pending work, input, time
  // and application settings, scene builders and sources. Component type registrations and unused-asset
  // unloaders are kept.
  static void reset();
};

}  // namespace engine
