/*
 * Collects a build's output in a staging folder and puts it in place at the end. Write fills the
 * staging folder, Commit swaps its two folders for the old ones, and the destructor removes what
 * is left, so without a Commit the previous output stays.
 */
#include "pack/OutputTree.h"

#include <fstream>

namespace pack {
namespace fs = std::filesystem;

OutputTree::OutputTree(fs::path out) : out_(std::move(out)), staging_(out_ / ".pack-staging") {
  std::error_code ec;
  fs::remove_all(staging_, ec);  // left over from a build that was killed
}

OutputTree::~OutputTree() {
  std::error_code ec;
  fs::remove_all(staging_, ec);
}

bool OutputTree::Write(std::string_view relative, std::string_view bytes, std::vector<PackError>& errors) {
  fs::path path = staging_ / relative;
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) {
    errors.push_back({(out_ / relative).generic_string(), "cannot create its folder: " + ec.message()});
    return false;
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the check below also catches late write errors, as well as a
  // failed open.
  file.close();
  if (!file) {
    errors.push_back({(out_ / relative).generic_string(), "cannot be written"});
    return false;
  }
  return true;
}

bool OutputTree::Commit(std::vector<PackError>& errors) {
  for (std::string_view folder : {PackageFolder, ServerFolder}) {
    fs::path target = out_ / folder;
    std::error_code ec;
    // The old folder goes first, as rename cannot replace a non-empty directory. Both folders must
    // have been staged by then, since renaming a missing one fails.
    fs::remove_all(target, ec);
    if (!ec) fs::rename(staging_ / folder, target, ec);
    if (ec) {
      errors.push_back({target.generic_string(), "cannot be replaced: " + ec.message()});
      return false;
    }
  }
  return true;
}

}  // namespace pack
