#pragma once

#include <sndfile.h>

#include <memory>
#include <string>

#include "platform/audio/AudioOutput.h"

namespace audio {

// Writes the mix to a 16-bit PCM stereo WAV file at the mixer's rate. The header is brought up to date
// after every write, so a run that is killed still leaves a file that players and tools can read.
class WavWriter : public AudioOutput {
 public:
  // None (with an error line) when the file cannot be created.
  static std::shared_ptr<WavWriter> Create(const std::string& path);
  ~WavWriter() override;

  void write(const float* frames, int count) override;
  int64_t framesWritten() const { return written_; }
  // Finishes the file; later writes are dropped.
  void close();

 private:
  explicit WavWriter(SNDFILE* file) : file_(file) {}
  SNDFILE* file_;
  int64_t written_ = 0;
};

}  // namespace audio
