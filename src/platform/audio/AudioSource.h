#pragma once

#include <memory>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/engine/Component.h"

namespace engine {
class AudioClip;
}

namespace audio {

// Plays clips on its object: one main voice (clip, loop, volume, Play/Stop/Pause) and any number of
// overlapping one-shots. Sound is plain stereo: spatialBlend is kept for content but positions nothing.
// Disabling the component or its object stops what it plays.
class AudioSource : public engine::Component {
 public:
  AudioSource() = default;
  AudioSource(const AudioSource& other);

  const std::shared_ptr<engine::AudioClip>& clip() const { return clip_; }
  void setClip(std::shared_ptr<engine::AudioClip> clip) { clip_ = std::move(clip); }
  bool loop() const { return loop_; }
  void setLoop(bool loop);
  float volume() const { return volume_; }
  // Clamped to 0..1; a non-finite volume is refused with an error line.
  void setVolume(float volume);
  float spatialBlend() const { return spatialBlend_; }
  void setSpatialBlend(float blend);
  bool playOnAwake() const { return playOnAwake_; }
  void setPlayOnAwake(bool play) { playOnAwake_ = play; }
  bool ignoreListenerPause() const { return ignoreListenerPause_; }
  void setIgnoreListenerPause(bool ignore);
  bool mute() const { return mute_; }
  void setMute(bool mute);

  // Starts the clip from its beginning (stopping the main voice first); nothing without a clip.
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // Plays `clip` once beside whatever plays, at volume × volumeScale; it ends by itself.
  void PlayOneShot(const std::shared_ptr<engine::AudioClip>& clip, float volumeScale = 1.0f);
  // The main voice sounds (not paused, not ended).
  bool isPlaying() const;
  // Seconds into the main voice's clip.
  float time() const;
  void setTime(float seconds);
  // Voices of this source still in the mixer (main and one-shots).
  size_t voices() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  std::shared_ptr<engine::Component> clone() const override;

 private:
  void stopAll();
  float gain(float scale = 1.0f) const { return mute_ ? 0.0f : volume_ * scale; }
  void pruneOneShots();

  std::shared_ptr<engine::AudioClip> clip_;
  bool loop_ = false;
  float volume_ = 1.0f;
  float spatialBlend_ = 0.0f;
  bool playOnAwake_ = true;
  bool ignoreListenerPause_ = false;
  bool mute_ = false;
  Mixer::VoiceId main_ = 0;
  std::vector<std::pair<Mixer::VoiceId, float>> oneShots_;  // id, volume scale
};

}  // namespace audio
