#include "shell/assets/XChecklistStorage.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"

namespace shell {

namespace fs = std::filesystem;

namespace {

// Calls `found(name, size)` for each regular file of `folder` (size 0 unless `withSizes`); a folder or an
// entry that cannot be read is left out. Plain readdir: the entry type comes with the name, so a large
// folder costs no stat per file unless sizes are asked for (or the file system gives no type).
template <class Found>
void forEachFile(const std::string& folder, bool withSizes, Found&& found) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const int fd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    // A link counts as what it leads to.
    const bool known = entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK;
    if (known && entry->d_type != DT_REG) continue;
    if (!known || withSizes) {
      struct stat info {};
      if (::fstatat(fd, entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode)) continue;
      found(std::string(entry->d_name), withSizes ? static_cast<std::uint64_t>(info.st_size) : 0);
    } else {
      found(std::string(entry->d_name), 0);
    }
  }
  ::closedir(dir);
}

}  // namespace

XChecklistStorage::XChecklistStorage(std::string bundleFolder, std::string scriptFolder)
    : _bundleFolder(std::move(bundleFolder)), _scriptFolder(std::move(scriptFolder)) {}

XChecklistStorage XChecklistStorage::Persistent() {
  return XChecklistStorage(checklist::Bundle::PersistentFolder(), checklist::Script::PersistentFolder());
}

const std::string& XChecklistStorage::FolderOf(checklist::RecordType type) const {
  // Every type other than Bundle maps to the script folder, so callers should pass only Bundle or
  // Script.
  return type == checklist::RecordType::Bundle ? _bundleFolder : _scriptFolder;
}

bool XChecklistStorage::Contains(const checklist::File& file) const {
  if (!file.HasSafeFileName()) {
    engine::Debug::LogError("[XChecklistStorage.Contains] refused unsafe file name {0:?}", file.name);
    return false;
  }
  std::error_code ec;
  // A missing file, a directory or a failed query all give false.
  return fs::is_regular_file(engine::files::join(FolderOf(file.Type()), file.FullName()), ec);
}

std::vector<std::string> XChecklistStorage::ListFileNames(checklist::RecordType type) const {
  std::vector<std::string> names;
  forEachFile(FolderOf(type), false, [&](std::string name, std::uint64_t) { names.push_back(std::move(name)); });
  return names;
}

std::optional<std::uint64_t> XChecklistStorage::Listing::SizeOf(const checklist::File& file) const {
  const auto& names = file.Type() == checklist::RecordType::Bundle ? bundles : scripts;
  // The key includes the checksum, so a file of the same name but another version is not found.
  auto it = names.find(file.FullName());
  if (it == names.end()) return std::nullopt;
  return it->second;
}

// Records a file in the listing alone, replacing the size of an existing entry; nothing is written
// to disk.
void XChecklistStorage::Listing::Add(const checklist::File& file, std::uint64_t size) {
  (file.Type() == checklist::RecordType::Bundle ? bundles : scripts)[file.FullName()] = size;
}

// The result is a snapshot that later disk changes do not reach. Without sizes, each listed file
// has size 0, so SizeOf then tells presence only.
XChecklistStorage::Listing XChecklistStorage::List(bool withSizes) const {
  Listing listing;
  for (auto type : {checklist::RecordType::Bundle, checklist::RecordType::Script}) {
    auto& names = type == checklist::RecordType::Bundle ? listing.bundles : listing.scripts;
    forEachFile(FolderOf(type), withSizes,
                [&](std::string name, std::uint64_t size) { names.emplace(std::move(name), size); });
  }
  return listing;
}

bool XChecklistStorage::Remove(checklist::RecordType type, const std::string& fileName, std::string& error) const {
  std::error_code ec;
  // Removing a file that does not exist sets no error code, so it counts as success.
  fs::remove(engine::files::join(FolderOf(type), fileName), ec);
  if (!ec) return true;
  error = ec.message();
  return false;
}

}  // namespace shell
