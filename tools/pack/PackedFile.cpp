/*
 * Ties a stored file's name to its content through the checksum.
 */
#include "pack/PackedFile.h"

#include <fmt/format.h>

#include "shell/assets/Crc32.h"

namespace pack {

// The checksum reads the member bytes, so bytes must stay declared before checksum in the struct.
PackedFile::PackedFile(std::string name_, std::string bytes_)
    : name(std::move(name_)), bytes(std::move(bytes_)), checksum(shell::Crc32::Compute(bytes)) {}

std::string PackedFile::FullName() const { return fmt::format("{0}.{1}", name, checksum); }

}  // namespace pack
