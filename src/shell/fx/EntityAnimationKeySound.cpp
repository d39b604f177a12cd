/*
 * Lets animation events start sounds. registerAnimationEvents binds two event names to PlayAudio
 * and RandomPlayAudios, which drop the request while sound is muted or the scene is hidden and
 * otherwise pass one clip to _play. The source found there is static, so all components share it.
 */
#include "shell/fx/EntityAnimationKeySound.h"

#include <chrono>

#include "platform/assets/AudioClip.h"
#include "platform/engine/AnimationClip.h"
#include "platform/engine/AnimationEventMethods.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "shell/fx/GameSound.h"

namespace shell {

std::mt19937& EntityAnimationKeySound::random() {
  // Seeded from the clock; a fixed-step run seeds it the same every time, so it hears the same keys.
  static std::mt19937 generator(engine::Time::fixedStep() > 0
                                    ? 1u
                                    : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return generator;
}

void EntityAnimationKeySound::RandomPlayAudios(const std::vector<std::shared_ptr<engine::AudioClip>>& clips) {
  // The empty test must come before the range below: size() - 1 on an empty list would wrap round
  // to the largest size_t. Both ends are inclusive, so three clips give 0 to 2.
  if (sceneHided || GameSound::mute || clips.empty()) return;
  std::uniform_int_distribution<size_t> pick(0, clips.size() - 1);
  _play(clips[pick(random())]);
}

void EntityAnimationKeySound::PlayAudio(const std::shared_ptr<engine::AudioClip>& clip) {
  if (sceneHided || GameSound::mute) return;
  _play(clip);
}

// Once found, the source is kept until its Ref tests as null, and then it is looked up again.
// Without a player the key stays silent.
void EntityAnimationKeySound::_play(const std::shared_ptr<engine::AudioClip>& clip) {
  if (!audioSource)
    if (auto* player = engine::GameObject::Find(kSoundPlayerName))
      audioSource = engine::refOf(player->GetComponent<audio::AudioSource>());
  if (audioSource) audioSource->PlayOneShot(clip);
}

void EntityAnimationKeySound::registerAnimationEvents() {
  using engine::AnimationEvent;
  engine::AnimationEventMethods::add<EntityAnimationKeySound>(
      "PlayAudio", [](EntityAnimationKeySound& s, const AnimationEvent& e) {
        s.PlayAudio(std::dynamic_pointer_cast<engine::AudioClip>(e.objectReferenceParameter));
      });
  engine::AnimationEventMethods::add<EntityAnimationKeySound>(
      "RandomPlayAudios", [](EntityAnimationKeySound& s, const AnimationEvent& e) {
        std::vector<std::shared_ptr<engine::AudioClip>> clips;
        // Entries that are not clips are left out before the draw, so two clips and one other
        // object give an even choice between the two.
        for (const auto& o : e.objectReferences)
          if (auto clip = std::dynamic_pointer_cast<engine::AudioClip>(o)) clips.push_back(std::move(clip));
        s.RandomPlayAudios(clips);
      });
}

}  // namespace shell
