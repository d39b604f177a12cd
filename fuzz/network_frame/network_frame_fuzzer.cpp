// The connection's frame decoder and message reader on arbitrary bytes from a server: they must refuse
// what is malformed, never read outside the bytes, and keep at most one frame plus one read buffered.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "wire/Frame.h"
#include "wire/Message.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// Reads every value of a validated message with the matching call, skipping some structures whole.
void readAll(std::span<const uint8_t> values, uint8_t choices) {
  netwire::MessageReader reader(values);
  int depth = 0;
  while (reader.position() < reader.size()) {
    const size_t before = reader.position();
    switch (static_cast<netwire::Tag>(values[before])) {
      case netwire::Tag::Int32: reader.readInt32(); break;
      case netwire::Tag::UInt32: reader.readUInt32(); break;
      case netwire::Tag::Int16: reader.readInt16(); break;
      case netwire::Tag::UInt16: reader.readUInt16(); break;
      case netwire::Tag::Float: reader.readFloat(); break;
      case netwire::Tag::Double: reader.readDouble(); break;
      case netwire::Tag::Bool: reader.readBool(); break;
      case netwire::Tag::String: {
        auto text = reader.readString();
        check(text.data() >= reinterpret_cast<const char*>(values.data()) &&
              text.data() + text.size() <= reinterpret_cast<const char*>(values.data() + values.size()));
        break;
      }
      case netwire::Tag::StructBegin:
        check(reader.beginStruct());
        ++depth;
        if (choices & 1) {
          check(reader.endStruct());
          --depth;
        }
        choices = static_cast<uint8_t>(choices >> 1 | choices << 7);
        break;
      case netwire::Tag::StructEnd:
        check(reader.endStruct());
        --depth;
        break;
      default: check(false);
    }
    check(reader.error().empty());
    check(reader.position() > before && reader.position() <= reader.size());
  }
  check(depth == 0);
  check(reader.readInt32() == 0 && !reader.error().empty());  // past the end
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks how the bytes arrive: whole, or in reads of 1 to 255 bytes.
  const size_t chunk = data[0] ? data[0] : size;
  const uint8_t choices = size > 1 ? data[1] : 0;
  std::span<const uint8_t> stream(data + 1, size - 1);
  netwire::FrameDecoder decoder;
  for (size_t at = 0; at < stream.size();) {
    const size_t n = std::min(chunk, stream.size() - at);
    decoder.feed(stream.subspan(at, n));
    at += n;
    std::span<const uint8_t> body;
    netwire::FrameDecoder::Status status;
    while ((status = decoder.next(body)) == netwire::FrameDecoder::Status::Frame) {
      check(!body.empty() && body.size() <= netwire::kMaxBodySize);
      uint32_t heartbeat = 0;
      if (body[0] == static_cast<uint8_t>(netwire::FrameKind::Hello)) netwire::parseServerHello(body, heartbeat);
      if (body[0] == static_cast<uint8_t>(netwire::FrameKind::Message) && netwire::validateValues(body.subspan(1)).empty())
        readAll(body.subspan(1), choices);
    }
    if (status == netwire::FrameDecoder::Status::Error) {
      check(!decoder.error().empty());
      return 0;
    }
    check(decoder.buffered() <= netwire::kHeaderSize + netwire::kMaxBodySize + chunk);
  }
  return 0;
}
