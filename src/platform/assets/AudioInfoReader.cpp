/*
 * Works out a sound's length, channel count and rate by letting libsndfile open bytes in memory
 * through five callbacks. They share one MemoryStream, passed as the user pointer, whose position
 * moves with seeks and reads. AudioInfoReader::read keeps that stream on its stack, closes the
 * file straight after opening it and answers from the SF_INFO filled by the open, asking for no
 * samples itself.
 */
#include "platform/assets/AudioInfoReader.h"

#include <sndfile.h>

#include <algorithm>

namespace engine {
namespace {

// A read-only libsndfile stream over bytes in memory.
struct MemoryStream {
  std::string_view bytes;
  sf_count_t position = 0;
};

sf_count_t streamLength(void* user) {
  return static_cast<sf_count_t>(static_cast<MemoryStream*>(user)->bytes.size());
}

sf_count_t streamSeek(sf_count_t offset, int whence, void* user) {
  auto* s = static_cast<MemoryStream*>(user);
  auto size = static_cast<sf_count_t>(s->bytes.size());
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->position : size;
  // A seek beyond either end stops there, so position stays within 0 to size: in 100 bytes,
  // SEEK_END with offset 20 gives 100, and the next read returns 0.
  s->position = std::clamp<sf_count_t>(base + offset, 0, size);
  return s->position;
}

sf_count_t streamRead(void* out, sf_count_t count, void* user) {
  auto* s = static_cast<MemoryStream*>(user);
  sf_count_t n = std::min<sf_count_t>(count, static_cast<sf_count_t>(s->bytes.size()) - s->position);
  if (n <= 0) return 0;
  std::copy_n(s->bytes.data() + s->position, n, static_cast<char*>(out));
  s->position += n;
  return n;
}

sf_count_t streamWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t streamTell(void* user) { return static_cast<MemoryStream*>(user)->position; }

}  // namespace

std::optional<AudioInfo> AudioInfoReader::read(std::string_view bytes, std::string* error) {
  SF_VIRTUAL_IO io{streamLength, streamSeek, streamRead, streamWrite, streamTell};
  MemoryStream stream{bytes};
  SF_INFO info{};
  SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &stream);
  if (!file) {
    if (error) *error = std::string("not a readable audio file: ") + sf_strerror(nullptr);
    return std::nullopt;
  }
  sf_close(file);
  if (info.samplerate <= 0 || info.channels <= 0) {
    if (error) *error = "audio file without channels or sample rate";
    return std::nullopt;
  }
  AudioInfo out;
  out.channels = info.channels;
  out.frequency = info.samplerate;
  out.samples = info.frames;
  // 66150 frames at 44100 per second give 1.5; the check above rules out division by zero.
  out.lengthSeconds = static_cast<double>(info.frames) / info.samplerate;
  return out;
}

}  // namespace engine
