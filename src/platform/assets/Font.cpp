/*
 * Constructs the font asset and recognises font data by its leading four-byte tag.
 */
#include "platform/assets/Font.h"

#include <cstring>

namespace engine {

Font::Font(std::string name, std::shared_ptr<const std::string> bytes, int faceIndex)
    : Asset(std::move(name)), bytes_(std::move(bytes)), faceIndex_(faceIndex) {}

bool Font::looksLikeFont(std::string_view bytes) {
  if (bytes.size() < 12) return false;
  // Compared with memcmp because the first tag contains zero bytes, where a string comparison
  // would stop.
  static constexpr const char* kTags[] = {"\x00\x01\x00\x00", "OTTO", "true", "ttcf", "typ1"};
  for (const char* tag : kTags)
    if (std::memcmp(bytes.data(), tag, 4) == 0) return true;
  return false;
}

}  // namespace engine
