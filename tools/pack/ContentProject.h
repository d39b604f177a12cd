#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pack/PackError.h"
#include "shell/assets/XChecklist.h"

namespace pack {

// The build description of a content project, read from its content.json: the content version, the pack
// rules in order, per-bundle cache and bundle types, and the sprite packs.
class ContentProject {
 public:
  using CacheType = shell::XChecklist::CacheType;
  using BundleType = shell::XChecklist::BundleType;

  static constexpr std::string_view FileName = "content.json";

  // Reads `src`/content.json; none with every problem found added to `errors`.
  static std::optional<ContentProject> Read(const std::filesystem::path& src, std::vector<PackError>& errors);
  // The same for the text of such a file; `file` names it in the errors.
  static std::optional<ContentProject> Parse(std::string_view text, const std::string& file,
                                             std::vector<PackError>& errors);

  std::int32_t version = 0;
  std::string identifier;  // the application's identifier, written into the package; empty: none
  // Directories exactly as written: they go into the checklist, and the shell matches them as written.
  shell::XChecklist::BundleRules bundleRules;
  std::map<std::string, CacheType> cacheTypes;    // by bundle name
  std::map<std::string, BundleType> bundleTypes;  // by bundle name
  std::vector<std::shared_ptr<shell::XChecklist::SpritePack>> spritePacks;

  CacheType CacheTypeOf(const std::string& bundleName) const;    // AllTime unless listed
  BundleType BundleTypeOf(const std::string& bundleName) const;  // Base unless listed
};

}  // namespace pack
