// Clip decoding: whatever bytes a bundle's audio entry holds, decoding them whole or streamed, and
// mixing what came out, must neither crash nor produce non-finite samples.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/ClipData.h"
#include "platform/audio/Mixer.h"

// libsndfile leaves the Vorbis header state of some damaged OGG files unfreed (inside libvorbis); that is
// the library's leak, not the shell's, and it must not hide faults of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks whole decoding or streaming.
  const bool stream = data[0] & 1;
  auto bytes = std::make_shared<const std::string>(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string error;
  auto clip = audio::ClipData::decode(bytes, &error, stream ? 0.0 : audio::ClipData::kDecodeWholeSeconds);
  if (!clip) return 0;
  audio::Mixer::reset();
  audio::Mixer::play(clip, {.loop = (data[0] & 2) != 0});
  std::vector<float> out(2 * 2048);
  for (int i = 0; i < 4; ++i) {
    audio::Mixer::render(out.data(), 2048);
    for (float s : out)
      if (!std::isfinite(s) || s < -1.0f || s > 1.0f) std::abort();
  }
  audio::Mixer::reset();
  return 0;
}
