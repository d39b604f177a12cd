#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pack/ContentProject.h"
#include "pack/PackError.h"
#include "pack/SourceTree.h"

namespace pack {

// Which asset goes into which bundle, what each bundle depends on, and which scenes the bundles hold;
// worked out from the pack rules and the references between assets, before anything is written.
class BundlePlan {
 public:
  struct Asset {
    std::string entry;  // its name inside the bundle: "assets/bundledres/imagev1/icon.png"
    std::string sourceFile;
    std::string bytes;
  };
  struct Bundle {
    std::vector<Asset> assets;  // in entry order
    // Every other bundle that holds an asset this one's assets reference, directly or through others: the
    // shell opens a bundle's dependencies one level deep, so the list must be complete.
    std::set<std::string> dependencies;
  };
  struct Scene {
    std::string bundle;
    std::string sourceFile;
  };

  // The plan for the files of assets/. `projectFile` is content.json, named in errors about its content.
  // None with every problem added to `errors`: an unreadable file, a malformed asset document, two files
  // with one asset path, a bundle name that is not a safe file name, a reference that is unsafe, missing
  // or left unpacked, two scenes with one name, a type or sprite pack naming what is not there.
  static std::optional<BundlePlan> Make(const ContentProject& project,
                                        const std::vector<SourceTree::Entry>& files,
                                        const std::string& projectFile, std::vector<PackError>& errors);

  std::map<std::string, Bundle> bundles;  // by name
  std::map<std::string, Scene> scenes;    // by the name the scene is loaded by
};

}  // namespace pack
