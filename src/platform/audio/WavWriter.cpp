/*
 * Feeds the mixer's float frames to libsndfile, which converts them to 16-bit samples, until close
 * ends the file.
 */
#include "platform/audio/WavWriter.h"

#include "platform/audio/Mixer.h"
#include "platform/engine/Debug.h"

namespace audio {

std::shared_ptr<WavWriter> WavWriter::Create(const std::string& path) {
  SF_INFO info{};
  info.samplerate = Mixer::kOutputRate;
  info.channels = Mixer::kChannels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    engine::Debug::LogError("[WavWriter] cannot write {0}: {1}", path, sf_strerror(nullptr));
    return nullptr;
  }
  sf_command(file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
  // Floats beyond -1..1 then saturate at the 16-bit limits instead of wrapping round.
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  return std::shared_ptr<WavWriter>(new WavWriter(file));
}

WavWriter::~WavWriter() { close(); }

void WavWriter::write(const float* frames, int count) {
  if (!file_ || count <= 0) return;
  written_ += sf_writef_float(file_, frames, count);
}

// Clearing the handle lets the destructor follow an explicit close without closing twice, and
// makes write return early.
void WavWriter::close() {
  if (file_) sf_close(file_);
  file_ = nullptr;
}

}  // namespace audio
