#pragma once

#include <cstdint>
#include <memory>

#include "platform/assets/Asset.h"
#include "platform/engine/EnumNames.h"

namespace engine {
class AudioClip;
}

namespace shell {

// What a registered sound plays: a clip, whether it loops, and which global volume level applies.
class AudioConfig : public engine::Asset {
 public:
  static constexpr const char* kTypeName = "AudioConfig";
  enum class VolumeType : int32_t { NORMAL = 0, MINOR = 1, FREQUENT = 2, END = 3 };
  static constexpr auto kVolumeTypeNames = engine::enumNames<VolumeType>({{"NORMAL", VolumeType::NORMAL}, {"MINOR", VolumeType::MINOR}, {"FREQUENT", VolumeType::FREQUENT}, {"END", VolumeType::END}});

  using Asset::Asset;

  std::shared_ptr<engine::AudioClip> clip;
  bool loop = false;
  VolumeType volume = VolumeType::NORMAL;
};

}  // namespace shell
