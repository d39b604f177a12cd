#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/AudioOutput.h"

namespace audio {

// Sends the mix to the desktop's sound card through SDL2. The mixer runs on the frame clock, so the
// device queue is kept short: when frames pile up (a stalled frame) the oldest audio is dropped rather
// than letting the sound fall behind the picture.
class SdlAudioOutput : public AudioOutput {
 public:
  // None (with an error line) when no audio device can be opened.
  static std::shared_ptr<SdlAudioOutput> Open();
  ~SdlAudioOutput() override;

  void write(const float* frames, int count) override;

 private:
  explicit SdlAudioOutput(uint32_t device) : device_(device) {}
  uint32_t device_;
};

}  // namespace audio
