#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"

namespace engine {
class AudioClip;
}

namespace shell {

// Plays a random clip from its list every `interval` seconds after the previous one ended, never the
// same clip twice in a row when it can help it (one redraw).
class AmbientSound : public engine::Component {
 public:
  std::vector<std::shared_ptr<engine::AudioClip>> sounds;
  float interval = 5.0f;
  float _lastPlay = 0;
  engine::Ref<audio::AudioSource> audioSource_;
  int32_t prevIndex_ = -1;

  void Start() override;
  void Update() override;
  std::shared_ptr<engine::AudioClip> randomClip();

 private:
  std::mt19937 random_{0x5eed};  // fixed: a fixed-step run hears the same sequence every time
  bool reportedEmpty_ = false;
};

}  // namespace shell
