/*
 * Runs one sound object from setup to disposal. Start configures the source and then goes through
 * OnEnable, which restarts the timer and plays; Update watches for the end and calls stop, which
 * destroys or deactivates the object. Activating a deactivated object therefore plays the sound
 * again.
 */
#include "shell/fx/AudioEntity.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "shell/fx/AudioConfig.h"
#include "shell/fx/AudioMgr.h"
#include "shell/fx/GameSound.h"

namespace shell {

void AudioEntity::OnEnable() {
  if (audioSource) audioSource->setEnabled(true);
  elapseTime_ = 0;
  played_ = false;
  play();
}

void AudioEntity::Start() {
  if (!audioSource) audioSource = engine::refOf(gameObject()->AddComponent<audio::AudioSource>());
  if (config && audioSource) {
    audioSource->setClip(config->clip);
    audioSource->setLoop(config->loop);
    audioSource->setVolume(AudioMgr::GetVolumeLevel(static_cast<int32_t>(config->volume)));
    audioSource->setPlayOnAwake(false);
    audioSource->setSpatialBlend(0);
    audioSource->setIgnoreListenerPause(ignorePause);
  }
  // An OnEnable that ran before this setup had no config or source and played nothing, so the play
  // begins here.
  OnEnable();
}

void AudioEntity::play() {
  if (!config || !audioSource) return;
  // A muted play still goes through stop, so the object is disposed of as if the sound had ended.
  if (GameSound::mute) return stop();
  audioSource->Play();
  played_ = true;
}

void AudioEntity::Update() {
  if (played_ && audioSource) {
    const bool looped = audioSource->loop();
    // A looped sound with playSecond 10 ends in the first update that finds at least 10 seconds
    // elapsed; one that does not loop ends when its source falls silent.
    if ((looped && playSecond != 0 && playSecond <= elapseTime_) || (!looped && !audioSource->isPlaying())) {
      stop();
      if (destroyed() || !isActiveAndEnabled()) return;
    }
  }
  elapseTime_ += static_cast<float>(engine::Time::deltaTime());
}

void AudioEntity::stop() {
  if (audioSource && audioSource->isPlaying()) audioSource->Stop();
  // autoDestroy wins over autoDeactive, which is true by default.
  if (autoDestroy) {
    engine::Object::Destroy(gameObject());
  } else if (autoDeactive) {
    gameObject()->SetActive(false);
  }
}

}  // namespace shell
