#pragma once

namespace audio {

// Where the mix goes: a sound device, a WAV file. Receives stereo float frames at the mixer's rate, on
// the main thread, as the frame clock advances.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual void write(const float* frames, int count) = 0;
};

}  // namespace audio
