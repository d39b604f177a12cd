/*
 * Turns a clip's encoded bytes into playback data and caches it by instance id. Short clips become
 * stereo floats in pcm_; longer ones leave pcm_ empty and are read from the kept bytes through
 * openStream. The cache holds the clip weakly and the data strongly, and whoever shares the data
 * keeps it after the entry is gone.
 */
#include "platform/audio/ClipData.h"

#include <map>

#include "platform/assets/AudioClip.h"
#include "platform/assets/MemorySoundFile.h"
#include "platform/engine/Debug.h"

namespace audio {
namespace {

struct Cached {
  std::weak_ptr<const engine::Object> clip;
  std::shared_ptr<const ClipData> data;
};

// By the clip's instance id; an entry whose clip is gone is dropped at the next lookup.
std::map<int32_t, Cached>& cache() {
  static std::map<int32_t, Cached> c;
  return c;
}

void dropExpired() {
  for (auto it = cache().begin(); it != cache().end();) it = it->second.clip.expired() ? cache().erase(it) : ++it;
}

}  // namespace

void ClipData::toStereo(const float* in, int channels, int64_t count, float* out) {
  for (int64_t i = 0; i < count; ++i, in += channels, out += 2) {
    // Mono 0.3 becomes 0.3 and 0.3; a three-channel frame 0.1, 0.2, 0.3 becomes 0.1 and 0.2.
    out[0] = in[0];
    out[1] = channels > 1 ? in[1] : in[0];
  }
}

std::shared_ptr<const ClipData> ClipData::decode(std::shared_ptr<const std::string> encoded, std::string* error,
                                                 double decodeWholeSeconds) {
  if (!encoded || encoded->empty()) {
    if (error) *error = "the clip has no audio data";
    return nullptr;
  }
  auto file = engine::MemorySoundFile::open(*encoded, error);
  if (!file) return nullptr;
  auto data = std::make_shared<ClipData>();
  data->encoded_ = std::move(encoded);
  data->rate_ = file->info().samplerate;
  data->channels_ = file->info().channels;
  const int64_t declared = file->info().frames;
  // At 44100 Hz the default limit of 10 seconds is 441000 frames: a clip of exactly that length is
  // decoded whole, one frame more is streamed.
  if (declared > 0 && declared <= static_cast<int64_t>(decodeWholeSeconds * data->rate_)) {
    std::vector<float> raw(static_cast<size_t>(declared) * data->channels_);
    // A truncated file holds fewer frames than its header says: play what is there.
    int64_t got = file->read(raw.data(), declared);
    data->frames_ = got;
    data->pcm_.resize(static_cast<size_t>(got) * 2);
    toStereo(raw.data(), data->channels_, got, data->pcm_.data());
  } else {
    data->frames_ = declared;
  }
  // Catches both a header that declares no frames and a whole decode that read none.
  if (data->frames_ <= 0) {
    if (error) *error = "the clip holds no sample frames";
    return nullptr;
  }
  return data;
}

std::shared_ptr<const ClipData> ClipData::of(const engine::AudioClip& clip) {
  // An expired entry counts as a miss even if the id matches, and a successful decode then
  // replaces it.
  if (auto it = cache().find(clip.instanceId()); it != cache().end() && !it->second.clip.expired())
    return it->second.data;
  std::string error;
  auto data = decode(clip.encoded(), &error);
  if (!data) {
    engine::Debug::LogError("[AudioClip] {0} cannot play: {1}", clip.name(), error);
    // Failures are not cached, so each further attempt decodes and logs again.
    return nullptr;
  }
  // Swept only when a clip is added; until then the data of clips that are gone stays in memory.
  dropExpired();
  cache()[clip.instanceId()] = Cached{clip.weak_from_this(), data};
  return data;
}

void ClipData::clearCache() { cache().clear(); }

std::unique_ptr<engine::MemorySoundFile> ClipData::openStream() const {
  return encoded_ ? engine::MemorySoundFile::open(*encoded_, nullptr) : nullptr;
}

}  // namespace audio
