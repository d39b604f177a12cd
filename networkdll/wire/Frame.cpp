/*
 * Builds and parses frames, checks the values inside a message, and cuts an incoming byte stream
 * back into frames. Bytes enter FrameDecoder through writable() and then commit(), or through
 * feed(), which does both; next() is then called until it asks for more. The bodies it hands out
 * point into the decoder's own buffer, so each must be used before more bytes are added. A framing
 * error stays set until clear(), because the start of the following frame is no longer known.
 */
#include "wire/Frame.h"

#include <cstring>

namespace netwire {
namespace {

std::vector<uint8_t> frameOf(std::vector<uint8_t> body) {
  std::vector<uint8_t> frame;
  frame.reserve(kHeaderSize + body.size());
  putU32(frame, static_cast<uint32_t>(body.size()));
  frame.insert(frame.end(), body.begin(), body.end());
  return frame;
}

std::vector<uint8_t> helloBody() {
  std::vector<uint8_t> body{static_cast<uint8_t>(FrameKind::Hello)};
  for (char c : kMagic) body.push_back(static_cast<uint8_t>(c));
  putU16(body, kProtocolVersion);
  return body;
}

bool helloHeader(std::span<const uint8_t> body) {
  // Kind at 0, magic at 1 to 4, version at 5 and 6. The size test has to come first, as the other
  // reads rely on those 7 bytes.
  return body.size() >= 7 && body[0] == static_cast<uint8_t>(FrameKind::Hello) &&
         std::memcmp(body.data() + 1, kMagic, sizeof kMagic) == 0 && getU16(body.data() + 5) == kProtocolVersion;
}

size_t valueSize(Tag tag) {
  switch (tag) {
    case Tag::Int32:
    case Tag::UInt32:
    case Tag::Float: return 4;
    case Tag::Int16:
    case Tag::UInt16: return 2;
    case Tag::Double: return 8;
    case Tag::Bool: return 1;
    // Also the answer for an unknown tag, which sends validateValues to its last branch.
    default: return 0;
  }
}

}  // namespace

std::vector<uint8_t> controlFrame(FrameKind kind) { return frameOf({static_cast<uint8_t>(kind)}); }

std::vector<uint8_t> clientHello() { return frameOf(helloBody()); }

std::vector<uint8_t> serverHello(uint32_t heartbeatMs) {
  std::vector<uint8_t> body = helloBody();
  putU32(body, heartbeatMs);
  return frameOf(std::move(body));
}

bool parseServerHello(std::span<const uint8_t> body, uint32_t& heartbeatMs) {
  // The 7 bytes common to both hellos plus a 4-byte heartbeat at offset 7. On failure heartbeatMs
  // keeps its old value.
  if (body.size() != 11 || !helloHeader(body)) return false;
  heartbeatMs = getU32(body.data() + 7);
  return true;
}

bool parseClientHello(std::span<const uint8_t> body) { return body.size() == 7 && helloHeader(body); }

std::string validateValues(std::span<const uint8_t> values) {
  int depth = 0;
  size_t at = 0;
  while (at < values.size()) {
    const auto tag = static_cast<Tag>(values[at]);
    const size_t left = values.size() - at - 1;
    if (tag == Tag::StructBegin) {
      if (++depth > kMaxStructDepth) return "structures nested deeper than " + std::to_string(kMaxStructDepth);
      ++at;
    } else if (tag == Tag::StructEnd) {
      // Tested at every end, so an end placed before its begin fails even when the totals balance.
      if (--depth < 0) return "a structure ends that never began";
      ++at;
    } else if (tag == Tag::String) {
      if (left < 4) return "a string's length runs past the end of the message";
      const uint32_t length = getU32(values.data() + at + 1);
      // Subtracting from what is left, known to be at least 4, cannot wrap, while adding to a huge
      // length could. With 10 bytes after the tag, a length of 6 passes and 7 fails.
      if (length > left - 4) return "a string runs past the end of the message";
      at += 5 + length;
    } else if (size_t size = valueSize(tag)) {
      if (left < size) return "a value runs past the end of the message";
      if (tag == Tag::Bool && values[at + 1] > 1) return "a boolean that is neither 0 nor 1";
      at += 1 + size;
    } else {
      return "unknown value tag " + std::to_string(values[at]);
    }
  }
  if (depth != 0) return "a structure left open";
  return {};
}

std::span<uint8_t> FrameDecoder::writable(size_t want) {
  if (begin_ == end_) begin_ = end_ = 0;
  // With 100 bytes allocated, begin_ 60, end_ 90 and 50 wanted, only 10 are free; moving the 30
  // unread bytes to the front frees 70, and no growth is needed.
  if (buffer_.size() - end_ < want) {
    // Move what is left to the front before growing, so the buffer stays one frame plus one read.
    if (begin_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    if (buffer_.size() - end_ < want) buffer_.resize(end_ + want);
  }
  return {buffer_.data() + end_, buffer_.size() - end_};
}

void FrameDecoder::commit(size_t written) { end_ += written; }

void FrameDecoder::feed(std::span<const uint8_t> bytes) {
  auto room = writable(bytes.size());
  std::memcpy(room.data(), bytes.data(), bytes.size());
  commit(bytes.size());
}

FrameDecoder::Status FrameDecoder::next(std::span<const uint8_t>& body) {
  if (!error_.empty()) return Status::Error;
  const size_t available = end_ - begin_;
  if (available < kHeaderSize) return Status::NeedMore;
  const uint32_t length = getU32(buffer_.data() + begin_);
  if (length == 0) {
    error_ = "a frame of length 0";
    return Status::Error;
  }
  // Decided from the header alone, before waiting for the body, so an oversized frame is never
  // collected.
  if (length > kMaxBodySize) {
    error_ = "a frame of " + std::to_string(length) + " bytes, more than the limit of " + std::to_string(kMaxBodySize);
    return Status::Error;
  }
  if (available - kHeaderSize < length) return Status::NeedMore;
  body = {buffer_.data() + begin_ + kHeaderSize, length};
  // Only the position moves; the bytes stay in place, which keeps the returned body readable.
  begin_ += kHeaderSize + length;
  return Status::Frame;
}

void FrameDecoder::trim(size_t keep) {
  // Only when nothing is unread, since clear() would discard a partly received frame.
  if (begin_ == end_ && buffer_.size() > keep) clear();
}

void FrameDecoder::clear() {
  begin_ = end_ = 0;
  error_.clear();
  buffer_.clear();
  buffer_.shrink_to_fit();
}

}  // namespace netwire
