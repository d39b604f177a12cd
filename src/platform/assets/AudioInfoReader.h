#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// What an audio clip is made of, read from its header.
struct AudioInfo {
  double lengthSeconds = 0;
  int channels = 0;
  int frequency = 0;    // sample frames per second
  int64_t samples = 0;  // sample frames
};

// Reads WAV, OGG, FLAC (and whatever else libsndfile knows) from memory. Thread-safe.
class AudioInfoReader {
 public:
  static std::optional<AudioInfo> read(std::string_view bytes, std::string* error);
};

}  // namespace engine
