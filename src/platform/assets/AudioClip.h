#pragma once

#include <cstdint>

#include "platform/assets/Asset.h"
#include "platform/assets/AudioInfoReader.h"

namespace engine {

// A sound's shape (length, channels, rate); audio sources play a clip for its length.
class AudioClip : public Asset {
 public:
  static constexpr const char* kTypeName = "AudioClip";

  AudioClip(std::string name, AudioInfo info) : Asset(std::move(name)), info_(info) {}

  float length() const { return static_cast<float>(info_.lengthSeconds); }
  int channels() const { return info_.channels; }
  int frequency() const { return info_.frequency; }
  int64_t samples() const { return info_.samples; }

 private:
  AudioInfo info_;
};

}  // namespace engine
