/*
 * Turns the component's settings into mixer voices, which it knows only by id: main_ for the clip
 * and a list for one-shots. A voice can end while its id is still held, so queries ask the mixer
 * whether it exists; id 0 stands for no voice. Changes to loop, volume and mute reach voices
 * already playing, whereas ignoreListenerPause is read only when a voice starts.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/assets/AudioClip.h"
#include "platform/engine/Debug.h"

namespace audio {
namespace {

// A finite value clamped to 0..1, or none (with an error line).
std::optional<float> unitValue(const char* what, float value) {
  if (!std::isfinite(value)) {
    engine::Debug::LogError("[AudioSource] {0} must be a finite number, not {1}", what, value);
    return std::nullopt;
  }
  return std::clamp(value, 0.0f, 1.0f);
}

}  // namespace

// The voice ids are left out, so a copy starts silent and cannot stop or alter what the original
// plays.
AudioSource::AudioSource(const AudioSource& other)
    : engine::Component(other),
      clip_(other.clip_),
      loop_(other.loop_),
      volume_(other.volume_),
      spatialBlend_(other.spatialBlend_),
      playOnAwake_(other.playOnAwake_),
      ignoreListenerPause_(other.ignoreListenerPause_),
      mute_(other.mute_) {}

std::shared_ptr<engine::Component> AudioSource::clone() const { return std::make_shared<AudioSource>(*this); }

void AudioSource::setLoop(bool loop) {
  loop_ = loop;
  Mixer::setLoop(main_, loop);
}

void AudioSource::setVolume(float volume) {
  // A refused value keeps the old volume, but the gains are pushed to the voices either way.
  // One-shots keep their own scale: volume 0.5 with scale 0.5 gives 0.25.
  if (auto v = unitValue("volume", volume)) volume_ = *v;
  Mixer::setGain(main_, gain());
  for (auto [id, scale] : oneShots_) Mixer::setGain(id, gain(scale));
}

void AudioSource::setSpatialBlend(float blend) {
  if (auto v = unitValue("spatialBlend", blend)) spatialBlend_ = *v;
}

void AudioSource::setIgnoreListenerPause(bool ignore) { ignoreListenerPause_ = ignore; }

void AudioSource::setMute(bool mute) {
  mute_ = mute;
  // Pushes the new gains out through setVolume. Muting makes gain return 0 and leaves volume_
  // alone, so unmuting restores the level.
  setVolume(volume_);
}

void AudioSource::Play() {
  // Stopped before the checks, so Play without a clip or on an inactive source still silences the
  // main voice.
  Mixer::stop(main_);
  main_ = 0;
  if (!clip_ || !isActiveAndEnabled()) return;
  main_ = Mixer::play(*clip_, {gain(), loop_, ignoreListenerPause_});
}

void AudioSource::Stop() {
  Mixer::stop(main_);
  main_ = 0;
}

void AudioSource::Pause() { Mixer::setPaused(main_, true); }
void AudioSource::UnPause() { Mixer::setPaused(main_, false); }

void AudioSource::PlayOneShot(const std::shared_ptr<engine::AudioClip>& clip, float volumeScale) {
  if (!clip || !isActiveAndEnabled()) return;
  auto scale = unitValue("volumeScale", volumeScale);
  if (!scale) return;
  // One-shots end in the mixer without notice here; without this their dead ids would pile up with
  // each shot.
  pruneOneShots();
  if (auto id = Mixer::play(*clip, {gain(*scale), false, ignoreListenerPause_})) oneShots_.emplace_back(id, *scale);
}

// Looks at the voice's own pause only, so it stays true while the listener is paused.
bool AudioSource::isPlaying() const { return Mixer::exists(main_) && !Mixer::isPaused(main_); }

float AudioSource::time() const { return static_cast<float>(Mixer::time(main_)); }

void AudioSource::setTime(float seconds) { Mixer::setTime(main_, seconds); }

size_t AudioSource::voices() const {
  size_t n = Mixer::exists(main_) ? 1 : 0;
  for (auto [id, scale] : oneShots_) n += Mixer::exists(id) ? 1 : 0;
  return n;
}

void AudioSource::pruneOneShots() {
  std::erase_if(oneShots_, [](const auto& shot) { return !Mixer::exists(shot.first); });
}

void AudioSource::stopAll() {
  Stop();
  for (auto [id, scale] : oneShots_) Mixer::stop(id);
  oneShots_.clear();
}

void AudioSource::OnEnable() {
  // Runs on each enable, so switching the component off and on starts the clip again from its
  // beginning.
  if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() { stopAll(); }
void AudioSource::OnDestroy() { stopAll(); }

}  // namespace audio
