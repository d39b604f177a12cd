#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wire/Frame.h"

namespace netwire {

// Builds one message frame value by value; the header is filled in by finish().
class MessageWriter {
 public:
  MessageWriter() { reset(); }
  void reset();

  void writeInt32(int32_t v) { scalar(Tag::Int32, static_cast<uint32_t>(v), 4); }
  void writeUInt32(uint32_t v) { scalar(Tag::UInt32, v, 4); }
  void writeInt16(int16_t v) { scalar(Tag::Int16, static_cast<uint16_t>(v), 2); }
  void writeUInt16(uint16_t v) { scalar(Tag::UInt16, v, 2); }
  void writeFloat(float v);
  void writeDouble(double v);
  void writeBool(bool v) { scalar(Tag::Bool, v ? 1 : 0, 1); }
  void writeString(std::string_view v);
  void beginStruct();
  // False (and nothing written) when no structure is open.
  bool endStruct();

  int openStructs() const { return depth_; }
  // The deepest nesting since the last reset.
  int deepestStructs() const { return deepest_; }
  // Bytes of the values written so far.
  size_t valuesSize() const { return frame_.size() - kHeaderSize - 1; }
  // The whole frame with its length set; valid until the next write or reset.
  std::span<const uint8_t> finish();

 private:
  void scalar(Tag tag, uint64_t bits, int bytes);
  std::vector<uint8_t> frame_;
  int depth_ = 0, deepest_ = 0;
};

// Reads the values of one message body in order. A read whose type is not the next value's returns the
// type's zero, reads nothing and leaves the mismatch in error() until the next read.
class MessageReader {
 public:
  MessageReader() = default;
  // `values`: a validated message body after its kind byte.
  explicit MessageReader(std::span<const uint8_t> values) : values_(values) {}

  int32_t readInt32() { return static_cast<int32_t>(scalar(Tag::Int32, 4)); }
  uint32_t readUInt32() { return static_cast<uint32_t>(scalar(Tag::UInt32, 4)); }
  int16_t readInt16() { return static_cast<int16_t>(scalar(Tag::Int16, 2)); }
  uint16_t readUInt16() { return static_cast<uint16_t>(scalar(Tag::UInt16, 2)); }
  float readFloat();
  double readDouble();
  bool readBool() { return scalar(Tag::Bool, 1) != 0; }
  std::string_view readString();
  bool beginStruct();
  // Skips what is left of the innermost open structure, then its end; false when none is open.
  bool endStruct();

  size_t position() const { return at_; }
  size_t size() const { return values_.size(); }
  const std::string& error() const { return error_; }

  static const char* tagName(Tag tag);

 private:
  bool expect(Tag tag);
  uint64_t scalar(Tag tag, int bytes);
  size_t skipValue(size_t at) const;
  std::span<const uint8_t> values_;
  size_t at_ = 0;
  int depth_ = 0;
  std::string error_;
};

}  // namespace netwire
