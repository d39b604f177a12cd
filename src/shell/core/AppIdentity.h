#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace shell {

// Which application a package is. It names the default data folder, so that two games on one machine
// never take each other's installed content.
class AppIdentity {
 public:
  // The file in the package folder that holds the identifier (written by the pack tool from content.json).
  static constexpr std::string_view FileName = "identifier";

  // Letters, digits, '.', '_' and '-', at most 128, not starting with '.': it becomes a folder name.
  static bool IsValid(std::string_view identifier);
  // The package's identifier; for a package without a valid one, a name made from the absolute path of
  // `origin` ("package-" and 16 hexadecimal digits): the package folder itself unless it was made for the
  // run from a project folder.
  static std::string Of(const std::filesystem::path& packageDir, const std::filesystem::path& origin);
  static std::string Of(const std::filesystem::path& packageDir) { return Of(packageDir, packageDir); }
};

}  // namespace shell
