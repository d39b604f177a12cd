#pragma once

#include <cstdint>
#include <memory>

#include "platform/assets/Asset.h"

namespace engine {
class GameObject;
}

namespace shell {

class AudioConfig;

// A visual effect by path: the template that is instantiated for each effect, its optional sound, a
// scale, whether its particles ignore the time scale, and a sorting order added to what Lua sets.
class EffectConfig : public engine::Asset {
 public:
  static constexpr const char* kTypeName = "EffectConfig";
  using Asset::Asset;

  std::shared_ptr<engine::GameObject> prefab;
  std::shared_ptr<AudioConfig> audio;
  float scale = 1.0f;
  bool unscaleTime = false;
  int32_t sortingOrder = 0;
};

}  // namespace shell
