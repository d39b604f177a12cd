#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "pack/PackError.h"

namespace pack {

// The files below one folder of a content project (lua/ or assets/), listed so that the output never
// depends on the file system's order and nothing outside the project is read: entries sorted by path,
// hidden entries (a name starting with ".") skipped, links followed only where they stay inside the
// project.
class SourceTree {
 public:
  struct Entry {
    std::string relative;  // path below the folder, "/"-separated, case as on disk
    std::filesystem::path path;
  };

  // Every regular file below `folder`, which lies in the project `root`; a missing folder has none.
  // Links that leave the project, names with a backslash and special files are errors.
  static std::vector<Entry> List(const std::filesystem::path& root, const std::filesystem::path& folder,
                                 std::vector<PackError>& errors);
};

}  // namespace pack
