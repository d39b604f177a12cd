#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class AudioClip;
class MemorySoundFile;
}  // namespace engine

namespace audio {

// What a voice plays from: a clip's frames as stereo floats. A short clip is decoded once and shared by
// every voice that plays it; a long one is streamed, each voice reading blocks of its own.
class ClipData {
 public:
  // Clips up to this long are decoded whole.
  static constexpr double kDecodeWholeSeconds = 10.0;

  // The playback data of a clip (cached while the clip lives); none, with an error line naming the clip,
  // when it has no audio that can be read.
  static std::shared_ptr<const ClipData> of(const engine::AudioClip& clip);
  // From encoded bytes directly (benchmarks, the fuzz harness); `error` says why when it is none.
  static std::shared_ptr<const ClipData> decode(std::shared_ptr<const std::string> encoded, std::string* error,
                                                double decodeWholeSeconds = kDecodeWholeSeconds);
  // Forgets the cache (engine reset).
  static void clearCache();

  int rate() const { return rate_; }
  int64_t frames() const { return frames_; }
  bool streamed() const { return pcm_.empty() && frames_ > 0; }
  // Whole clips: frames() stereo frames, left and right interleaved.
  const std::vector<float>& pcm() const { return pcm_; }
  // Streamed clips: a reader of its own for one voice.
  std::unique_ptr<engine::MemorySoundFile> openStream() const;
  int sourceChannels() const { return channels_; }

  // Maps `count` frames of `channels` interleaved samples to stereo: mono to both sides, the first two
  // channels of anything wider.
  static void toStereo(const float* in, int channels, int64_t count, float* out);

 private:
  std::shared_ptr<const std::string> encoded_;
  int rate_ = 0;
  int channels_ = 0;
  int64_t frames_ = 0;
  std::vector<float> pcm_;
};

}  // namespace audio
