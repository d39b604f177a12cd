#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// The bytes in front of a bundle's archive: the bundle's name in UTF-16LE, so the prefix is twice the
// name's length in UTF-16 code units. Readers skip it unread; only its length matters to them.
class BundlePrefix {
 public:
  // UTF-16 code units of a UTF-8 name (a malformed byte counts as one replacement character).
  static uint64_t length(std::string_view bundleName);
  static std::string bytes(std::string_view bundleName);
};

}  // namespace engine
