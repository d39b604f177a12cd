/*
 * Builds the names and folders under which bundles and scripts are stored, and normalizes the
 * directory of a pack rule.
 */
#include "shell/assets/XChecklistRecords.h"

#include <fmt/format.h>

#include "platform/engine/Files.h"
#include "shell/core/Defines.h"

namespace shell::checklist {

// Name "ui" with checksum 42 gives "ui.42", so a changed checksum means a different file.
std::string File::FullName() const { return fmt::format("{0}.{1}", name, checksum); }

bool File::HasSafeFileName() const {
  // The checksum's digits cannot make FullName() unsafe; only a trailing point could, by forming "..".
  return engine::files::isSafeFileName(name) && !name.ends_with('.');
}

std::string Bundle::PersistentFolder() {
  return engine::files::join(Defines::PersistentDataPath(), Defines::BundleFolderName);
}

std::string Script::PersistentFolder() {
  return engine::files::join(Defines::PersistentDataPath(), Defines::LuaScriptFolderName);
}

BundlePackRule::BundlePackRule(std::string directory_, BundlePackRuleDefine rule_)
    : Record(RecordType::BundlePackRule), directory(std::move(directory_)), rule(rule_) {
  // Tests the member, as the parameter was moved from: "a/b" becomes "a/b/", and an empty
  // directory becomes "/".
  if (!directory.ends_with('/')) directory += '/';
}

}  // namespace shell::checklist
