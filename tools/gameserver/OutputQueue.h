#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "wire/Stream.h"

namespace gameserver {

// Bytes that count in the server's memory for as long as they live.
class CountedBytes {
 public:
  explicit CountedBytes(size_t& memory) : memory_(memory) {}
  ~CountedBytes() { memory_ -= bytes_.size(); }
  CountedBytes(const CountedBytes&) = delete;
  CountedBytes& operator=(const CountedBytes&) = delete;

  void append(std::span<const uint8_t> more);
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  size_t& memory_;
  std::vector<uint8_t> bytes_;
};

// What the server has yet to write to one connection. Its own frames are copied into chunks of its own,
// so that many small ones go out in few writes; a large frame that several connections get is shared
// among them and counted once.
class OutputQueue {
 public:
  // Frames at least this large are shared rather than copied.
  static constexpr size_t kShareFrom = 4096;

  explicit OutputQueue(size_t& memory) : memory_(&memory) {}

  void push(std::span<const uint8_t> bytes);
  void push(const std::shared_ptr<CountedBytes>& frame);
  // Bytes not written yet, shared ones included.
  size_t pending() const { return pending_; }
  bool empty() const { return pending_ == 0; }
  // Writes at most `budget` bytes; the outcome of the last write (Done when the queue or the budget ran out).
  netwire::Io writeTo(netwire::Stream& stream, size_t budget);
  void clear();

 private:
  static constexpr size_t kChunkSize = 64 * 1024;
  size_t* memory_;
  std::deque<std::shared_ptr<CountedBytes>> chunks_;
  bool backIsOwn_ = false;  // the last chunk is this queue's alone, so small frames may join it
  size_t written_ = 0;      // of the first chunk
  size_t pending_ = 0;
};

}  // namespace gameserver
