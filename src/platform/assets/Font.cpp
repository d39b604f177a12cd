/*
 * Checks that the structure of a font file fits inside its bytes, without looking into the tables
 * themselves. fileFault() picks the layout from the first four bytes and runs faceFault() on the
 * single face, or on each face of a collection until one has a fault. An empty string means no
 * fault was found.
 */
#include "platform/assets/Font.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace engine {

Font::Font(std::string name, std::shared_ptr<const std::string> bytes, int faceIndex)
    : Asset(std::move(name)), bytes_(std::move(bytes)), faceIndex_(faceIndex) {}

namespace {

// The caller must have checked that at + size lies inside the bytes; size is at most 4. Bytes 01
// 02 give 258.
uint32_t bigEndian(std::string_view bytes, size_t at, int size) {
  uint32_t v = 0;
  for (int i = 0; i < size; ++i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

// The table directory of the face at `at`: every table it lists must lie inside the file.
std::string faceFault(std::string_view bytes, size_t at) {
  // The first test keeps the subtraction from wrapping when a collection points past the end of
  // the file.
  if (at > bytes.size() || bytes.size() - at < 12) return "truncated: its table directory is cut off";
  const size_t tables = bigEndian(bytes, at + 4, 2);
  if (tables == 0) return "a font without tables";
  // Each record takes 16 bytes after the 12-byte header: 172 bytes from the face's start hold 10
  // records, so a count of 11 is refused.
  if ((bytes.size() - at - 12) / 16 < tables) return "truncated: its table directory is cut off";
  for (size_t i = 0; i < tables; ++i) {
    const size_t record = at + 12 + 16 * i;
    // Summed in 64 bits: in 32 bits, offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 and
    // pass. Offsets count from the start of the file, not of the face.
    const uint64_t offset = bigEndian(bytes, record + 8, 4), length = bigEndian(bytes, record + 12, 4);
    if (offset + length > bytes.size())
      return fmt::format("truncated: its table '{0}' runs past the end of the file", bytes.substr(record, 4));
  }
  return "";
}

}  // namespace

std::string Font::fileFault(std::string_view bytes) {
  static constexpr const char* kTags[] = {"\x00\x01\x00\x00", "OTTO", "true", "ttcf", "typ1"};
  // memcmp rather than a string comparison, because the first tag contains zero bytes.
  if (bytes.size() < 4 || std::none_of(std::begin(kTags), std::end(kTags), [&](const char* tag) {
        return std::memcmp(bytes.data(), tag, 4) == 0;
      }))
    return "not a TrueType or OpenType font";
  if (bytes.substr(0, 4) != "ttcf") return faceFault(bytes, 0);
  // A collection: a list of faces, each with its own directory.
  if (bytes.size() < 12) return "truncated: its list of faces is cut off";
  const size_t faces = bigEndian(bytes, 8, 4);
  if (faces == 0) return "a collection without faces";
  // Dividing the space left, instead of multiplying the claimed count, avoids overflow and bounds
  // the loop by the file's real size.
  if ((bytes.size() - 12) / 4 < faces) return "truncated: its list of faces is cut off";
  for (size_t i = 0; i < faces; ++i)
    if (auto fault = faceFault(bytes, bigEndian(bytes, 12 + 4 * i, 4)); !fault.empty()) return fault;
  return "";
}

bool Font::looksLikeFont(std::string_view bytes) { return fileFault(bytes).empty(); }

}  // namespace engine
