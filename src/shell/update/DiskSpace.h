#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace shell {

// Whether the files of a download run fit on the file system that receives them. Each file arrives in a
// temporary file beside its stored name and is renamed there, so it needs its size once, less what an
// interrupted attempt left in its temporary file. Touches only the disk: safe on a worker thread.
class DiskSpace {
 public:
  struct File {
    std::string temporaryPath;
    uint64_t size = 0;
  };
  // Bytes the files still need.
  static uint64_t StillNeeded(const std::vector<File>& files);
  // Bytes an unprivileged writer may still use on the file system of `folder`; none when it cannot tell.
  static std::optional<uint64_t> Free(const std::string& folder);
};

}  // namespace shell
