/*
 * Prepares project folders for the pack tests and reads the results back in comparable form. Tests
 * copy a source tree, change it with writeFile, pack it, and compare the output through readTree
 * or loadChecklist. Both of those go through readFile, and files are opened in binary mode, so
 * comparisons see the exact bytes.
 */
#include "tools/pack/PackTestSupport.h"

#include <fstream>
#include <sstream>

namespace packtest {
namespace fs = std::filesystem;

fs::path fixtureSource(const std::string& name) { return fs::path(GS_SOURCE_DIR) / "tests/fixtures" / name; }
fs::path demoSource(const std::string& name) { return fs::path(GS_SOURCE_DIR) / "demo" / name; }

std::map<std::string, std::string> readTree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Folders are skipped, so an empty one makes no difference between two trees.
    if (entry.is_regular_file())
      files[entry.path().lexically_relative(root).generic_string()] = readFile(entry.path());
  }
  return files;
}

void copyTree(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of this statement, so a read right after it sees the
  // full text.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  // A file that can't be opened gives an empty string, not an error.
  bytes << file.rdbuf();
  return bytes.str();
}

std::shared_ptr<shell::XChecklist> loadChecklist(const fs::path& path) {
  return shell::XChecklist::CreateFromData(readFile(path));
}

std::string describe(const pack::PackResult& result) {
  std::string text;
  for (const auto& error : result.errors) text += error.ToString() + "\n";
  return text;
}

}  // namespace packtest
