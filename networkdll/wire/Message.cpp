/*
 * Writes a message as one complete frame and reads received values back in the order they were
 * written. The writer appends tagged values behind a reserved header, and finish() fills in the
 * length. The reader checks the tag before each read; on a mismatch it sets error_ and stays where
 * it is, so the value can still be read as its real type. It does not check lengths, so the values
 * must have passed validateValues first.
 */
#include "wire/Message.h"

#include <algorithm>
#include <bit>

namespace netwire {

void MessageWriter::reset() {
  // Four bytes reserved for the length that finish() writes, then the kind byte.
  frame_.assign({0, 0, 0, 0, static_cast<uint8_t>(FrameKind::Message)});
  depth_ = deepest_ = 0;
}

void MessageWriter::scalar(Tag tag, uint64_t bits, int bytes) {
  frame_.push_back(static_cast<uint8_t>(tag));
  // Highest byte first: an Int16 of 258 is stored as 3, 1, 2, the tag and then the two bytes.
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) frame_.push_back(static_cast<uint8_t>(bits >> shift));
}

void MessageWriter::writeFloat(float v) { scalar(Tag::Float, std::bit_cast<uint32_t>(v), 4); }
void MessageWriter::writeDouble(double v) { scalar(Tag::Double, std::bit_cast<uint64_t>(v), 8); }

void MessageWriter::writeString(std::string_view v) {
  frame_.push_back(static_cast<uint8_t>(Tag::String));
  putU32(frame_, static_cast<uint32_t>(v.size()));
  const auto* bytes = reinterpret_cast<const uint8_t*>(v.data());  // the same type both sides: one memmove
  frame_.insert(frame_.end(), bytes, bytes + v.size());
}

void MessageWriter::beginStruct() {
  frame_.push_back(static_cast<uint8_t>(Tag::StructBegin));
  // Unlike depth_, this does not go down when structures close, so the depth limit can be checked
  // once the message is complete.
  deepest_ = std::max(deepest_, ++depth_);
}

bool MessageWriter::endStruct() {
  if (depth_ == 0) return false;
  frame_.push_back(static_cast<uint8_t>(Tag::StructEnd));
  --depth_;
  return true;
}

std::span<const uint8_t> MessageWriter::finish() {
  const auto body = static_cast<uint32_t>(frame_.size() - kHeaderSize);
  // The length counts the kind byte but not the header, so a message without values is 5 bytes
  // long and announces 1. The returned span points into frame_ and is good only until the next
  // write or reset.
  for (int i = 0; i < 4; ++i) frame_[i] = static_cast<uint8_t>(body >> (24 - 8 * i));
  return frame_;
}

const char* MessageReader::tagName(Tag tag) {
  switch (tag) {
    case Tag::Int32: return "int";
    case Tag::UInt32: return "uint";
    case Tag::Int16: return "short";
    case Tag::UInt16: return "ushort";
    case Tag::Float: return "float";
    case Tag::Double: return "double";
    case Tag::Bool: return "boolean";
    case Tag::String: return "string";
    case Tag::StructBegin: return "structure";
    case Tag::StructEnd: return "end of structure";
  }
  return "unknown value";
}

bool MessageReader::expect(Tag tag) {
  if (at_ >= values_.size()) {
    error_ = std::string("read a ") + tagName(tag) + " past the end of the message";
    return false;
  }
  const auto next = static_cast<Tag>(values_[at_]);
  if (next != tag) {
    error_ = std::string("read a ") + tagName(tag) + " where the message holds a " + tagName(next);
    return false;
  }
  // Cleared on success, so error() speaks of the latest read only; NetMsg::read depends on this to
  // avoid reporting an old mismatch again.
  error_.clear();
  return true;
}

uint64_t MessageReader::scalar(Tag tag, int bytes) {
  if (!expect(tag)) return 0;
  uint64_t v = 0;
  for (int i = 1; i <= bytes; ++i) v = v << 8 | values_[at_ + i];
  at_ += 1 + bytes;
  return v;
}

float MessageReader::readFloat() { return std::bit_cast<float>(static_cast<uint32_t>(scalar(Tag::Float, 4))); }
double MessageReader::readDouble() { return std::bit_cast<double>(scalar(Tag::Double, 8)); }

std::string_view MessageReader::readString() {
  if (!expect(Tag::String)) return {};
  const uint32_t length = getU32(values_.data() + at_ + 1);
  // A view into the message's bytes, not a copy, so it must not outlive them.
  std::string_view text(reinterpret_cast<const char*>(values_.data() + at_ + 5), length);
  at_ += 5 + length;
  return text;
}

bool MessageReader::beginStruct() {
  if (!expect(Tag::StructBegin)) return false;
  ++at_;
  ++depth_;
  return true;
}

size_t MessageReader::skipValue(size_t at) const {
  const auto tag = static_cast<Tag>(values_[at]);
  switch (tag) {
    case Tag::String: return at + 5 + getU32(values_.data() + at + 1);
    case Tag::Int32:
    case Tag::UInt32:
    case Tag::Float: return at + 5;
    case Tag::Int16:
    case Tag::UInt16: return at + 3;
    case Tag::Double: return at + 9;
    case Tag::Bool: return at + 2;
    // Structure tags count as one byte, without their contents, so endStruct meets the nested tags
    // one by one.
    default: return at + 1;
  }
}

bool MessageReader::endStruct() {
  if (depth_ == 0) {
    error_ = "end of structure read outside any structure";
    return false;
  }
  // The body was validated, so the matching end is there.
  int nested = 0;
  // Skips whatever the caller left unread, nested structures included. With an inner structure
  // still ahead, its begin raises nested to 1, its end lowers it to 0, and the next end finds 0
  // and stops, with at_ already past that tag.
  while (at_ < values_.size()) {
    const auto tag = static_cast<Tag>(values_[at_]);
    at_ = skipValue(at_);
    if (tag == Tag::StructBegin) ++nested;
    else if (tag == Tag::StructEnd && nested-- == 0) break;
  }
  --depth_;
  error_.clear();
  return true;
}

}  // namespace netwire
