#pragma once

#include <memory>
#include <random>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"

namespace engine {
class AudioClip;
}

namespace shell {

// Plays clips at animation keys through one shared audio source, the one on the active object named
// "SoundPlayer" (looked for at every key until it exists). Holds the flag that the scene is hidden.
class EntityAnimationKeySound : public engine::Component {
 public:
  static constexpr const char* kSoundPlayerName = "SoundPlayer";

  static inline bool sceneHided = false;
  static inline engine::Ref<audio::AudioSource> audioSource;
  static std::mt19937& random();

  void RandomPlayAudios(const std::vector<std::shared_ptr<engine::AudioClip>>& clips);
  void PlayAudio(const std::shared_ptr<engine::AudioClip>& clip);

  // Makes PlayAudio (the event's object) and RandomPlayAudios (its object list) callable from animation
  // events; idempotent.
  static void registerAnimationEvents();

 private:
  static void _play(const std::shared_ptr<engine::AudioClip>& clip);
};

}  // namespace shell
