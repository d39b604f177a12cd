#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/assets/Asset.h"
#include "platform/assets/AudioInfoReader.h"

namespace engine {

// A sound: its shape (length, channels, rate) and its encoded file, which the audio layer decodes when
// the clip plays (whole for short clips, streamed for long ones).
class AudioClip : public Asset {
 public:
  static constexpr const char* kTypeName = "AudioClip";

  AudioClip(std::string name, AudioInfo info, std::shared_ptr<const std::string> encoded = nullptr)
      : Asset(std::move(name)), info_(info), encoded_(std::move(encoded)) {}

  float length() const { return static_cast<float>(info_.lengthSeconds); }
  int channels() const { return info_.channels; }
  int frequency() const { return info_.frequency; }
  int64_t samples() const { return info_.samples; }
  // The file's bytes (WAV, OGG, FLAC ...); none for a clip made without them.
  const std::shared_ptr<const std::string>& encoded() const { return encoded_; }

 private:
  AudioInfo info_;
  std::shared_ptr<const std::string> encoded_;
};

}  // namespace engine
