#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The connection's framing, shared by the client library, the game server and the fuzzer.
// docs/network-protocol.md describes it byte by byte.
namespace netwire {

// A frame: a 4-byte big-endian body length, then the body; the body's first byte is its kind.
inline constexpr size_t kHeaderSize = 4;
inline constexpr uint32_t kMaxBodySize = 16u * 1024 * 1024;  // refused before anything is allocated

enum class FrameKind : uint8_t { Hello = 1, Message = 2, Ping = 3, Pong = 4 };

// The hello that opens every connection: the client's, then the server's answer with its heartbeat.
inline constexpr char kMagic[4] = {'G', 'S', 'N', 'P'};
inline constexpr uint16_t kProtocolVersion = 1;

// Value tags inside a message body.
enum class Tag : uint8_t {
  Int32 = 1,
  UInt32 = 2,
  Int16 = 3,
  UInt16 = 4,
  Float = 5,
  Double = 6,
  Bool = 7,
  String = 8,
  StructBegin = 9,
  StructEnd = 10,
};
inline constexpr int kMaxStructDepth = 32;

// Big-endian integers.
inline void putU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
inline void putU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
inline void putU64(std::vector<uint8_t>& out, uint64_t v) {
  for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
inline uint16_t getU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
inline uint32_t getU32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}
inline uint64_t getU64(const uint8_t* p) { return uint64_t{getU32(p)} << 32 | getU32(p + 4); }

// A whole frame (header and body) with no values: a ping, a pong.
std::vector<uint8_t> controlFrame(FrameKind kind);
// The client's hello, and the server's with the heartbeat interval it expects.
std::vector<uint8_t> clientHello();
std::vector<uint8_t> serverHello(uint32_t heartbeatMs);
// The heartbeat interval of a server hello body (kind byte included); false when the body is no valid hello.
bool parseServerHello(std::span<const uint8_t> body, uint32_t& heartbeatMs);
bool parseClientHello(std::span<const uint8_t> body);

// Checks that a message's values (the body after its kind byte) are well formed: known tags, every value
// inside the body, booleans 0 or 1, structures balanced and at most kMaxStructDepth deep. Empty when
// they are, else what is wrong.
std::string validateValues(std::span<const uint8_t> values);

// Cuts a byte stream into frames. Holds at most one frame plus what the last read brought, since a
// header announcing more than kMaxBodySize is an error at once.
class FrameDecoder {
 public:
  enum class Status { Frame, NeedMore, Error };

  // Room for at least `want` bytes at the end of the buffer; commit() what was written there.
  std::span<uint8_t> writable(size_t want);
  void commit(size_t written);
  void feed(std::span<const uint8_t> bytes);

  // The next whole frame's body (kind byte first), valid until the next call on the decoder.
  Status next(std::span<const uint8_t>& body);
  const std::string& error() const { return error_; }
  size_t buffered() const { return end_ - begin_; }
  // The memory the buffer holds.
  size_t capacity() const { return buffer_.size(); }
  // Frees the buffer when it holds nothing and grew past `keep` bytes for a large frame.
  void trim(size_t keep);
  void clear();

 private:
  std::vector<uint8_t> buffer_;
  size_t begin_ = 0, end_ = 0;
  std::string error_;
};

}  // namespace netwire
