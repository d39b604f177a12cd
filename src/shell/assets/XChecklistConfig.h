#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/assets/XChecklistRecords.h"

namespace shell::checklist {

// The checklist file as data: the content version and the five record lists in file order. Absent
// lists read as empty ones; every list is written, empty ones as [].
struct XChecklistConfig {
  std::int32_t version = 0;
  std::vector<std::shared_ptr<Bundle>> bundles;
  std::vector<std::shared_ptr<Script>> scripts;
  std::vector<std::shared_ptr<SceneRecord>> scenes;
  std::vector<std::shared_ptr<SpritePack>> spritePacks;
  std::vector<std::shared_ptr<BundlePackRule>> bundleRules;
  // Whether the text gave "bundles" and "scripts" as arrays (an absent or null list reads as empty).
  bool listsBundles = false;
  bool listsScripts = false;

  // The config that the JSON text describes, or nothing with `error` saying what was wrong: malformed
  // JSON, a value of the wrong type or range, a member named twice, or a bundle or script whose name
  // would leave its folder.
  static std::optional<XChecklistConfig> Parse(std::string text, std::string* error = nullptr);
  // The same for the file at `path`, streamed: its text is never held whole. Anything but a regular
  // file is refused.
  static std::optional<XChecklistConfig> ParseFile(const std::string& path, std::string* error = nullptr);

  // The checklist file's text: compact (no whitespace between tokens) or indented.
  std::string ToJson(bool pretty) const;
};

}  // namespace shell::checklist
