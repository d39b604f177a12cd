#pragma once

#include <cstdint>
#include <string>

namespace pack {

// A content file as it is stored: its checklist name, its bytes and their CRC-32.
struct PackedFile {
  std::string name;
  std::string bytes;
  std::uint32_t checksum = 0;

  explicit PackedFile(std::string name, std::string bytes);
  // name + "." + checksum, the stored file name.
  std::string FullName() const;
};

}  // namespace pack
