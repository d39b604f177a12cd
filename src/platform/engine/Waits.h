#pragma once

namespace engine {

// What a frame task can wait on besides async operations, task handles and routines.

// Resumes on the next frame.
struct NextFrame {};

// Resumes on the first frame at which this many seconds of game time have passed (at least one frame).
struct WaitForSeconds {
  double seconds = 0;
};

// Resumes at the end of the current frame, after LateUpdate and the GUI pass.
struct WaitForEndOfFrame {};

}  // namespace engine
