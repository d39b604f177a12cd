#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/ClipData.h"

namespace engine {
class MemorySoundFile;
}

namespace audio {

// One clip playing in the mixer: its position in the clip's frames, resampled to the output rate by
// linear interpolation, with its gain. Streamed clips read blocks through a reader of their own.
class Voice {
 public:
  struct Settings {
    float gain = 1.0f;
    bool loop = false;
    bool ignoreListenerPause = false;
  };

  Voice(std::shared_ptr<const ClipData> clip, Settings settings);
  ~Voice();

  // Adds `frames` stereo output frames at `outputRate` into `out`; ends the voice at the clip's end
  // unless it loops.
  void mix(float* out, int frames, int outputRate);

  bool finished() const { return finished_; }
  void finish() { finished_ = true; }
  bool paused() const { return paused_; }
  void setPaused(bool paused) { paused_ = paused; }
  Settings& settings() { return settings_; }
  const Settings& settings() const { return settings_; }
  // Seconds into the clip.
  double time() const { return position_ / clip_->rate(); }
  void setTime(double seconds);

 private:
  // Makes the window start at `frame`; false when nothing more can be read.
  bool fill(int64_t frame);

  std::shared_ptr<const ClipData> clip_;
  Settings settings_;
  std::unique_ptr<engine::MemorySoundFile> stream_;
  std::vector<float> block_;   // streamed clips: the stereo frames of the window
  std::vector<float> scratch_;
  const float* window_ = nullptr;
  int64_t windowStart_ = 0;
  int64_t windowEnd_ = 0;
  double position_ = 0;  // in clip frames
  bool finished_ = false;
  bool paused_ = false;
};

}  // namespace audio
