#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "pack/PackError.h"

namespace pack {

// The output folder of a build. Files are written to a staging folder inside it; Commit then replaces
// OUT/package and OUT/server with the staged trees, so a failed build leaves the previous output whole
// and a finished one leaves no file of an older build behind.
class OutputTree {
 public:
  static constexpr std::string_view PackageFolder = "package";
  static constexpr std::string_view ServerFolder = "server";

  explicit OutputTree(std::filesystem::path out);
  ~OutputTree();  // removes the staging folder
  OutputTree(const OutputTree&) = delete;
  OutputTree& operator=(const OutputTree&) = delete;

  // Writes one file at a "/"-separated path below OUT ("package/checklist"); false with an error.
  bool Write(std::string_view relative, std::string_view bytes, std::vector<PackError>& errors);
  bool Commit(std::vector<PackError>& errors);

 private:
  std::filesystem::path out_;
  std::filesystem::path staging_;
};

}  // namespace pack
