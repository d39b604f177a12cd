#pragma once

#include <string>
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
  // Names of the regular files at the top level of the folder; none when the folder does not exist.
  std::vector<std::string> ListFileNames(checklist::RecordType type) const;
  // Deletes one file named by ListFileNames; false (with `error`) when it cannot be deleted.
  bool Remove(checklist::RecordType type, const std::string& fileName, std::string& error) const;

 private:
  std::string _bundleFolder;
  std::string _scriptFolder;
};

}  // namespace shell
