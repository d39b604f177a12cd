#pragma once

#include <sndfile.h>

#include <memory>
#include <string>
#include <string_view>

namespace engine {

// A libsndfile reader over encoded audio in memory (WAV, OGG, FLAC ...). The bytes must outlive it; the
// holder keeps them alive. Not shared between threads.
class MemorySoundFile {
 public:
  // None (with the reason in `error`) for bytes libsndfile cannot read or without channels or rate.
  static std::unique_ptr<MemorySoundFile> open(std::string_view bytes, std::string* error);
  ~MemorySoundFile();
  MemorySoundFile(const MemorySoundFile&) = delete;
  MemorySoundFile& operator=(const MemorySoundFile&) = delete;

  const SF_INFO& info() const { return info_; }
  // Interleaved float frames from the read position; how many were read (0 at the end or on a fault).
  int64_t read(float* out, int64_t frames);
  bool seek(int64_t frame);

 private:
  explicit MemorySoundFile(std::string_view bytes) : bytes_(bytes) {}
  static sf_count_t length(void* user);
  static sf_count_t seekTo(sf_count_t offset, int whence, void* user);
  static sf_count_t readBytes(void* out, sf_count_t count, void* user);
  static sf_count_t writeBytes(const void*, sf_count_t, void*) { return 0; }
  static sf_count_t tell(void* user);

  std::string_view bytes_;
  sf_count_t position_ = 0;
  SF_INFO info_{};
  SNDFILE* file_ = nullptr;
};

}  // namespace engine
