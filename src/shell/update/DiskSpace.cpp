/*
 * Adds up what a set of downloads still has to write and reads how much room a file system has
 * left.
 */
#include "shell/update/DiskSpace.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace shell {

uint64_t DiskSpace::StillNeeded(const std::vector<File>& files) {
  uint64_t needed = 0;
  for (const auto& file : files) {
    struct stat info {};
    const uint64_t held =
        ::stat(file.temporaryPath.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0;
    // A 100-byte file with 30 held adds 70; with 120 held it adds 0, where the unsigned difference
    // would wrap.
    needed += file.size > held ? file.size - held : 0;
  }
  return needed;
}

std::optional<uint64_t> DiskSpace::Free(const std::string& folder) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) return std::nullopt;
  return static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
}

}  // namespace shell
