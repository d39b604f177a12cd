#pragma once

#include <memory>

#include "platform/assets/Asset.h"

namespace engine {
class GameObject;
}

namespace shell {

class AudioConfig;

// A data asset for Lua's projectiles; the shell only loads it.
class BulletConfig : public engine::Asset {
 public:
  static constexpr const char* kTypeName = "BulletConfig";
  using Asset::Asset;

  std::shared_ptr<engine::GameObject> fireEffectPrefab;
  std::shared_ptr<engine::GameObject> flyEffectPrefab;
  std::shared_ptr<engine::GameObject> hitEffectPrefab;
  std::shared_ptr<AudioConfig> fireAudio;
  std::shared_ptr<AudioConfig> flyAudio;
  std::shared_ptr<AudioConfig> hitAudio;
  bool waitHitOver = true;
};

}  // namespace shell
