/*
 * Lets libsndfile read from a byte view through callbacks instead of a file. Opening passes the
 * object's own address as the callbacks' user pointer, and each callback casts it back to reach
 * the bytes and the byte position. That position counts encoded bytes and is moved by libsndfile;
 * callers of read and seek count decoded frames instead.
 */
#include "platform/assets/MemorySoundFile.h"

#include <algorithm>

namespace engine {

std::unique_ptr<MemorySoundFile> MemorySoundFile::open(std::string_view bytes, std::string* error) {
  // Created on the heap before opening, because libsndfile calls back into it during the open and
  // keeps its address afterwards. On the failing returns below, the destructor closes whatever was
  // opened.
  std::unique_ptr<MemorySoundFile> self(new MemorySoundFile(bytes));
  SF_VIRTUAL_IO io{&length, &seekTo, &readBytes, &writeBytes, &tell};
  self->file_ = sf_open_virtual(&io, SFM_READ, &self->info_, self.get());
  if (!self->file_) {
    if (error) *error = std::string("not a readable audio file: ") + sf_strerror(nullptr);
    return nullptr;
  }
  if (self->info_.samplerate <= 0 || self->info_.channels <= 0 || self->info_.frames < 0) {
    if (error) *error = "audio file without channels or sample rate";
    return nullptr;
  }
  return self;
}

MemorySoundFile::~MemorySoundFile() {
  if (file_) sf_close(file_);
}

int64_t MemorySoundFile::read(float* out, int64_t frames) {
  if (frames <= 0) return 0;
  sf_count_t n = sf_readf_float(file_, out, frames);
  return n > 0 ? n : 0;
}

bool MemorySoundFile::seek(int64_t frame) { return sf_seek(file_, frame, SEEK_SET) == frame; }

sf_count_t MemorySoundFile::length(void* user) {
  return static_cast<sf_count_t>(static_cast<MemorySoundFile*>(user)->bytes_.size());
}

sf_count_t MemorySoundFile::seekTo(sf_count_t offset, int whence, void* user) {
  auto* s = static_cast<MemorySoundFile*>(user);
  auto size = static_cast<sf_count_t>(s->bytes_.size());
  // With 100 bytes, -10 from the end gives 90, while +10 from the end is held at 100, so the
  // position never leaves the view.
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->position_ : size;
  s->position_ = std::clamp<sf_count_t>(base + offset, 0, size);
  return s->position_;
}

sf_count_t MemorySoundFile::readBytes(void* out, sf_count_t count, void* user) {
  auto* s = static_cast<MemorySoundFile*>(user);
  sf_count_t n = std::min<sf_count_t>(count, static_cast<sf_count_t>(s->bytes_.size()) - s->position_);
  if (n <= 0) return 0;
  std::copy_n(s->bytes_.data() + s->position_, n, static_cast<char*>(out));
  s->position_ += n;
  return n;
}

sf_count_t MemorySoundFile::tell(void* user) { return static_cast<MemorySoundFile*>(user)->position_; }

}  // namespace engine
