/*
 * Gives a package a name that can serve as a folder name. Of prefers the text of the identifier
 * file and lets IsValid decide whether it can be used; otherwise it hashes the path of `origin`,
 * so the same folder gets the same name at each run.
 */
#include "shell/core/AppIdentity.h"

#include <cstdint>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "platform/engine/Debug.h"

namespace shell {

bool AppIdentity::IsValid(std::string_view identifier) {
  if (identifier.empty() || identifier.size() > 128 || identifier.front() == '.') return false;
  for (char c : identifier) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string AppIdentity::Of(const std::filesystem::path& packageDir, const std::filesystem::path& origin) {
  std::ifstream file(packageDir / FileName, std::ios::binary);
  if (file) {
    // Only line breaks at the end are dropped: "my.game\r\n" counts as "my.game", while a trailing
    // space makes the text invalid.
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (IsValid(text)) return text;
    engine::Debug::LogWarning("[AppIdentity] {0} is not an application identifier; the package path names the "
                              "data folder", (packageDir / FileName).string());
  }
  std::error_code ec;
  // Resolving links and ".." makes different spellings of one folder hash alike.
  std::filesystem::path absolute = std::filesystem::weakly_canonical(std::filesystem::absolute(origin), ec);
  if (ec) absolute = std::filesystem::absolute(origin);
  uint64_t hash = 14695981039346656037ull;  // FNV-1a: stable across builds and machines
  // The bytes must be unsigned: a signed char above 127 would be sign-extended and change the
  // hash.
  for (unsigned char c : absolute.string()) hash = (hash ^ c) * 1099511628211ull;
  return fmt::format("package-{:016x}", hash);
}

}  // namespace shell
