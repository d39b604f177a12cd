/*
 * Turns the packed scripts, packed bundles and scenes of a build into the records of a checklist.
 * Make can be called once for each tree on the same builder, since it changes nothing in it. It
 * sorts nothing: the records follow the order of the lists and the map it was given.
 */
#include "pack/ChecklistBuilder.h"

#include "shell/assets/Sha256.h"

namespace pack {

using shell::XChecklist;

// Only references are kept, so the four arguments must stay alive and in place until the last call
// of Make.
ChecklistBuilder::ChecklistBuilder(const ContentProject& project, const std::vector<PackedScript>& scripts,
                                   const std::vector<PackedBundle>& bundles,
                                   const std::map<std::string, BundlePlan::Scene>& scenes)
    : project_(project), scripts_(scripts), bundles_(bundles), scenes_(scenes) {}

XChecklist::XChecklistConfig ChecklistBuilder::Make(Tree tree, bool digests) const {
  const XChecklist::Location present =
      tree == Tree::Package ? XChecklist::Location::Streaming : XChecklist::Location::Data;
  XChecklist::XChecklistConfig config;
  config.version = project_.version;

  for (const auto& bundle : bundles_) {
    auto record = std::make_shared<XChecklist::Bundle>();
    record->name = bundle.file.name;
    record->checksum = bundle.file.checksum;
    record->size = static_cast<std::uint32_t>(bundle.file.bytes.size());
    if (digests) record->sha256 = shell::Sha256::Hex(bundle.file.bytes);
    record->cacheType = project_.CacheTypeOf(record->name);
    record->bundleType = project_.BundleTypeOf(record->name);
    // A Mod bundle is marked as not downloaded in both trees; only the other bundles and the
    // scripts take the tree's own location.
    record->location =
        record->bundleType == XChecklist::BundleType::Mod ? XChecklist::Location::Undownload : present;
    // The list stays unset for a bundle without dependencies, so no empty list is recorded.
    if (!bundle.dependencies.empty()) {
      record->dependencies.emplace(bundle.dependencies.begin(), bundle.dependencies.end());
    }
    config.bundles.push_back(std::move(record));
  }
  for (const auto& script : scripts_) {
    auto record = std::make_shared<XChecklist::Script>();
    record->name = script.file.name;
    record->checksum = script.file.checksum;
    record->size = static_cast<std::uint32_t>(script.file.bytes.size());
    if (digests) record->sha256 = shell::Sha256::Hex(script.file.bytes);
    record->location = present;
    config.scripts.push_back(std::move(record));
  }
  for (const auto& [name, scene] : scenes_) {
    auto record = std::make_shared<XChecklist::SceneRecord>();
    record->name = name;
    record->inBundle = scene.bundle;
    config.scenes.push_back(std::move(record));
  }
  for (const auto& pack : project_.spritePacks) {
    // Copies the pack, as the loop below does with rules, so that changing the returned checklist
    // leaves the project untouched.
    config.spritePacks.push_back(std::make_shared<XChecklist::SpritePack>(*pack));
  }
  for (const auto& rule : project_.bundleRules) {
    config.bundleRules.push_back(std::make_shared<XChecklist::BundlePackRule>(*rule));
  }
  return config;
}

}  // namespace pack
