/*
 * Plays clips at random with pauses between them. Start prepares the audio source, and Update
 * counts time in _lastPlay until it passes the interval, then takes a clip from randomClip.
 */
#include "shell/fx/AmbientSound.h"

#include <cmath>

#include "platform/assets/AudioClip.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace shell {

void AmbientSound::Start() {
  auto* source = GetComponent<audio::AudioSource>();
  if (!source) source = gameObject()->AddComponent<audio::AudioSource>();
  source->setPlayOnAwake(false);
  source->setLoop(false);
  audioSource_ = engine::refOf(source);
}

std::shared_ptr<engine::AudioClip> AmbientSound::randomClip() {
  if (sounds.empty()) return nullptr;
  // The bounds are inclusive, hence the minus one.
  std::uniform_int_distribution<int32_t> pick(0, static_cast<int32_t>(sounds.size()) - 1);
  int32_t i = pick(random_);
  // With four clips the single redraw lowers the chance of a repeat from 1/4 to 1/16; a lone clip
  // always repeats.
  if (i == prevIndex_) i = pick(random_);
  prevIndex_ = i;
  return sounds[static_cast<size_t>(i)];
}

void AmbientSound::Update() {
  _lastPlay += static_cast<float>(engine::Time::deltaTime());
  if (!(_lastPlay > interval)) return;
  auto clip = randomClip();
  if (!clip) {
    if (!reportedEmpty_)
      engine::Debug::LogError("[AmbientSound] {0} has no sounds to play", gameObject()->name());
    reportedEmpty_ = true;
    _lastPlay = 0;
    return;
  }
  if (audioSource_) audioSource_->PlayOneShot(clip);
  // Starting below zero lets the clip finish before the pause counts: a 3 second clip with an
  // interval of 5 starts the next one after just over 8 seconds.
  _lastPlay = -clip->length();
}

}  // namespace shell
