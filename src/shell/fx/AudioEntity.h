#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"

namespace shell {

class AudioConfig;

// One play of a registered sound: sets an audio source up from its AudioConfig, plays it (unless muted)
// and, when it stops, destroys or deactivates its object.
class AudioEntity : public engine::Component {
 public:
  std::shared_ptr<AudioConfig> config;
  bool ignorePause = false;
  float playSecond = 0;  // looped sounds: stop after this long; 0: no limit
  bool autoDestroy = false;
  bool autoDeactive = true;
  int32_t id = 0;
  engine::Ref<audio::AudioSource> audioSource;
  float elapseTime_ = 0;
  bool played_ = false;

  void OnEnable() override;
  void Start() override;
  void Update() override;

 private:
  void play();
  void stop();
};

}  // namespace shell
