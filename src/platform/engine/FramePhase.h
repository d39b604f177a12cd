#pragma once

namespace engine {

// Where the frame loop is; frame-task waits use it to tell "later in this frame" from "next frame".
enum class FramePhase {
  BetweenFrames,  // outside Player::step (tests, boot code before the first frame)
  Update,         // from the start of a frame up to and including LateUpdate and the GUI pass
  EndOfFrame,     // the end-of-frame pass and the deferred destroys
};

}  // namespace engine
