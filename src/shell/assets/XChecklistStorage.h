#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "shell/assets/XChecklistRecords.h"

namespace shell {

// The persistent folders of a checklist's bundles and scripts, and the only place where comparing,
// replacing and cleaning up a checklist touches the disk.
class XChecklistStorage {
 public:
  XChecklistStorage(std::string bundleFolder, std::string scriptFolder);
  // The folders under persistent storage ("bundle", "scripts").
  static XChecklistStorage Persistent();

  const std::string& BundleFolder() const { return _bundleFolder; }
  const std::string& ScriptFolder() const { return _scriptFolder; }
  const std::string& FolderOf(checklist::RecordType type) const;

  // Whether the file FullName() of the bundle or script is a regular file in its folder. A name that is
  // not a safe file name is logged and never looked up.
  bool Contains(const checklist::File& file) const;
  // The regular files at the top level of both folders, listed once, so that many records are looked up
  // without a file-system call each.
  struct Listing {
    std::unordered_map<std::string, std::uint64_t> bundles;  // name -> size (0 unless sizes were read)
    std::unordered_map<std::string, std::uint64_t> scripts;
    // The size of the record's file FullName(); none when it is not there.
    std::optional<std::uint64_t> SizeOf(const checklist::File& file) const;
    bool Contains(const checklist::File& file) const { return SizeOf(file).has_value(); }
    // The record's file has been put in place since the folders were listed.
    void Add(const checklist::File& file, std::uint64_t size);
  };
  // Reads sizes only when asked (one stat per file). Touches no record: safe on a worker thread.
  Listing List(bool withSizes) const;

  // Names of the regular files at the top level of the folder; none when the folder does not exist.
  std::vector<std::string> ListFileNames(checklist::RecordType type) const;
  // Deletes one file named by ListFileNames; false (with `error`) when it cannot be deleted.
  bool Remove(checklist::RecordType type, const std::string& fileName, std::string& error) const;

 private:
  std::string _bundleFolder;
  std::string _scriptFolder;
};

}  // namespace shell
