#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/Voice.h"

namespace engine {
class AudioClip;
}

namespace audio {

class AudioOutput;

// Sums the playing voices with their gains into stereo at 48 kHz and clips the sum to -1..1. It advances
// with the frame clock (unscaled time): every frame it renders the samples that the time since the last
// frame owes, so a fixed-step run gives the same samples every time. Main thread only.
class Mixer {
 public:
  static constexpr int kOutputRate = 48000;
  static constexpr int kChannels = 2;
  // Voices beyond this are refused (with an error line): a flood of one-shots must not eat the frame.
  static constexpr size_t kMaxVoices = 256;
  using VoiceId = uint64_t;

  // A new voice playing `clip`; 0 (with an error line) when the clip cannot be played or kMaxVoices sound.
  static VoiceId play(const engine::AudioClip& clip, Voice::Settings settings);
  static VoiceId play(std::shared_ptr<const ClipData> clip, Voice::Settings settings);
  // An unknown or ended voice is ignored by all of these.
  static void stop(VoiceId id);
  static void setPaused(VoiceId id, bool paused);
  static void setGain(VoiceId id, float gain);
  static void setLoop(VoiceId id, bool loop);
  static void setTime(VoiceId id, double seconds);
  // Still sounding (or paused): it has not reached its end and was not stopped.
  static bool exists(VoiceId id);
  static bool isPaused(VoiceId id);
  static double time(VoiceId id);
  static size_t voiceCount();

  // Mixes `frames` stereo frames of every voice into `out` (overwritten), advancing them.
  static void render(float* out, int frames);
  // Renders what the clock owes up to `seconds` into the outputs. A clock that went back (engine reset)
  // starts counting again from there.
  static void advanceTo(double seconds);
  static int64_t framesRendered();

  static void addOutput(std::shared_ptr<AudioOutput> output);
  static void removeOutput(const AudioOutput* output);

  // Voices and outputs dropped (engine reset); the frame hook stays.
  static void reset();
};

}  // namespace audio
