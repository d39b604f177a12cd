/*
 * Opens the bytes as an in-memory sound file and copies its shape into an AudioInfo; a failed open
 * gives none, with the error string left to MemorySoundFile.
 */
#include "platform/assets/AudioInfoReader.h"

#include "platform/assets/MemorySoundFile.h"

namespace engine {

std::optional<AudioInfo> AudioInfoReader::read(std::string_view bytes, std::string* error) {
  auto file = MemorySoundFile::open(bytes, error);
  if (!file) return std::nullopt;
  const SF_INFO& info = file->info();
  AudioInfo out;
  out.channels = info.channels;
  out.frequency = info.samplerate;
  out.samples = info.frames;
  // The cast keeps the fraction: 66150 frames at 44100 per second give 1.5, not 1.
  out.lengthSeconds = static_cast<double>(info.frames) / info.samplerate;
  return out;
}

}  // namespace engine
