#pragma once

#include <map>
#include <string>
#include <vector>

#include "pack/BundlePlan.h"
#include "pack/ContentProject.h"
#include "pack/PackedBundle.h"
#include "pack/ScriptPacker.h"
#include "shell/assets/XChecklist.h"

namespace pack {

// The checklists of one build. Both list every bundle and script with the checksum and size of its stored
// file; they differ in the locations:
// - the application package's: what it ships is `Streaming`, Mod bundles `Undownload`;
// - the server's: what a device holds once it has downloaded the version, so base bundles and scripts are
//   `Data` and Mod bundles `Undownload` (the update driver compares names and checksums, and places
//   each file by what it finds on disk).
class ChecklistBuilder {
 public:
  enum class Tree { Package, Server };

  ChecklistBuilder(const ContentProject& project, const std::vector<PackedScript>& scripts,
                   const std::vector<PackedBundle>& bundles,
                   const std::map<std::string, BundlePlan::Scene>& scenes);

  // Records in a fixed order: bundles by name, scripts by key, scenes by name, sprite packs and rules as
  // content.json lists them. With `digests` every bundle and script record also carries the SHA-256 of
  // its stored file (a member that readers without it ignore).
  shell::XChecklist::XChecklistConfig Make(Tree tree, bool digests = false) const;

 private:
  const ContentProject& project_;
  const std::vector<PackedScript>& scripts_;
  const std::vector<PackedBundle>& bundles_;
  const std::map<std::string, BundlePlan::Scene>& scenes_;
};

}  // namespace pack
