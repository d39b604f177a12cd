/*
 * Holds one process-wide pause flag and master volume, which Mixer::render consults for each
 * block.
 */
#include "platform/audio/AudioListener.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Debug.h"

namespace audio {
namespace {

struct State {
  bool paused = false;
  float volume = 1.0f;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

bool AudioListener::pause() { return state().paused; }
void AudioListener::setPause(bool paused) { state().paused = paused; }
float AudioListener::volume() { return state().volume; }

void AudioListener::setVolume(float volume) {
  // Tested before the clamp, which would not catch NaN because its comparisons are all false.
  if (!std::isfinite(volume)) {
    engine::Debug::LogError("[AudioListener] volume must be a finite number, not {0}", volume);
    return;
  }
  state().volume = std::clamp(volume, 0.0f, 1.0f);
}

// Back to unpaused at full volume.
void AudioListener::reset() { state() = State{}; }

}  // namespace audio
