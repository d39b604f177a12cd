/*
 * Queued output is a list of chunks: pushes add at the back, writeTo() drains the front, and the
 * pending count follows both. Small frames are copied into a chunk this queue alone owns, while
 * large ones are held by reference.
 */
#include "gameserver/OutputQueue.h"

#include <algorithm>

namespace gameserver {

void CountedBytes::append(std::span<const uint8_t> more) {
  bytes_.insert(bytes_.end(), more.begin(), more.end());
  memory_ += more.size();
}

void OutputQueue::push(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  // A chunk of 65,000 bytes offered 600 more would pass 65,536, so a new one starts; a larger push
  // still stays whole in its own chunk.
  if (!backIsOwn_ || chunks_.back()->bytes().size() + bytes.size() > kChunkSize) {
    chunks_.push_back(std::make_shared<CountedBytes>(*memory_));
    backIsOwn_ = true;
  }
  chunks_.back()->append(bytes);
  pending_ += bytes.size();
}

void OutputQueue::push(const std::shared_ptr<CountedBytes>& frame) {
  if (frame->bytes().size() < kShareFrom) return push(frame->bytes());
  chunks_.push_back(frame);
  // Other queues may hold this frame, so later bytes must not be appended to it.
  backIsOwn_ = false;
  pending_ += frame->bytes().size();
}

netwire::Io OutputQueue::writeTo(netwire::Stream& stream, size_t budget) {
  while (!chunks_.empty() && budget > 0) {
    const auto& bytes = chunks_.front()->bytes();
    const size_t size = std::min(bytes.size() - written_, budget);
    netwire::Io io = stream.write(bytes.data() + written_, size);
    if (io.status != netwire::Io::Done) return io;
    written_ += io.bytes;
    pending_ -= io.bytes;
    budget -= io.bytes;
    if (written_ == bytes.size()) {
      chunks_.pop_front();
      written_ = 0;
      // The next push would otherwise look at the back of an empty list.
      if (chunks_.empty()) backIsOwn_ = false;
    }
    if (io.bytes < size) break;  // the socket took what it could
  }
  return {netwire::Io::Done};
}

void OutputQueue::clear() {
  chunks_.clear();
  backIsOwn_ = false;
  written_ = pending_ = 0;
}

}  // namespace gameserver
