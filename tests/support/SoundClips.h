/*
 * Makes synthetic sound clips for tests and records what gets played. A tone or constant level is
 * encoded through libsndfile into a temporary file and read back as bytes, which can then be
 * wrapped as an engine clip. A recording output collects the mixed stereo samples so that a test
 * can measure their peak.
 */
#pragma once

#include <sndfile.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/AudioClip.h"
#include "platform/audio/AudioOutput.h"
#include "platform/engine/Files.h"
#include "support/TempDir.h"

namespace testsupport {

// An encoded clip of `seconds` at `rate` with `channels`: a constant level (frequency 0) or a sine.
inline std::string encodeClip(double seconds, int rate, int channels, float level, double frequency = 0,
                              int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
  TempDir dir;
  std::string path = dir / "clip";
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return {};
  // The cast drops a partial frame: 0.25 s at 11025 Hz is 2756.25, so 2756 frames.
  auto frames = static_cast<int64_t>(seconds * rate);
  std::vector<float> samples(static_cast<size_t>(frames) * channels);
  for (int64_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      samples[static_cast<size_t>(i) * channels + c] =
          frequency > 0 ? level * static_cast<float>(std::sin(2 * M_PI * frequency * i / rate)) : level;
  sf_writef_float(file, samples.data(), frames);
  // Closing finishes the header and flushes the data, so it must come before the read.
  sf_close(file);
  return engine::files::read(path).value_or("");
}

inline std::shared_ptr<engine::AudioClip> makeClip(const std::string& name, std::string encoded) {
  // Read before `encoded` is moved from below; unreadable info falls back to a default AudioInfo.
  auto info = engine::AudioInfoReader::read(encoded, nullptr);
  return std::make_shared<engine::AudioClip>(name, info.value_or(engine::AudioInfo{}),
                                             std::make_shared<const std::string>(std::move(encoded)));
}

// Keeps every frame the mixer writes.
struct RecordedOutput : audio::AudioOutput {
  std::vector<float> samples;  // stereo, interleaved
  void write(const float* frames, int count) override { samples.insert(samples.end(), frames, frames + 2 * count); }
  size_t frames() const { return samples.size() / 2; }
  // Largest magnitude over frames [from, to).
  float peak(size_t from, size_t to) const {
    float p = 0;
    // Frames become sample indices, so [10, 20) scans samples 20 to 39; an empty range gives 0.
    for (size_t i = 2 * from; i < 2 * std::min(to, frames()); ++i) p = std::max(p, std::fabs(samples[i]));
    return p;
  }
};

}  // namespace testsupport
