/*
 * Sorts the files of assets/ into bundles and checks that the result holds together before it is
 * returned. Each file is first taken into a map by entry name, with its bundle, bytes and
 * references, or refused with an error. Only when the map is complete are references resolved,
 * because a file may reference one that is added later. The checks on types, sprite packs and
 * atlas tags then use the names gathered on the way. If no step added an error, the bytes move
 * into the plan and each bundle's dependencies are worked out.
 */
#include "pack/BundlePlan.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <deque>

#include "pack/AssetDocument.h"
#include "pack/FontPacker.h"
#include "platform/assets/AudioInfoReader.h"
#include "platform/assets/AssetPath.h"
#include "platform/assets/AssetTypes.h"
#include "platform/engine/Files.h"

namespace pack {
namespace {

using engine::AssetPath;
using engine::EntryKind;
using shell::XChecklist;

// What the planner keeps of one file of assets/ until the bundles are put together.
struct SourceAsset {
  std::string sourceFile;
  std::optional<std::string> bundle;  // none: the rules leave it out of every bundle
  std::string documentType;           // for asset documents
  // Filled only for an asset that goes into a bundle, which ResolveReferences relies on when it
  // reads `bundle` without a test.
  std::vector<std::string> references;
  std::string atlas;                  // the atlas tag a Sprite document names
  std::string bytes;
};

// An asset path as written in a reference or a sprite pack: it must stay below assets/.
bool isSafeAssetPath(std::string_view path) {
  // Backslashes are refused because the segments below are split at "/" only, so "a\..\b" would
  // pass as one segment.
  if (path.empty() || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos) {
    return false;
  }
  size_t start = 0;
  // Looks at each segment between slashes: "a/../b" gives "a", then "..", and is refused, while
  // "a..b" is one ordinary segment. After the last segment `start` becomes size + 1, which ends
  // the loop.
  while (start <= path.size()) {
    size_t end = std::min(path.find('/', start), path.size());
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

bool isSafeBundleName(const std::string& name) {
  // Asks the checklist record itself, so the planner accepts just the names that the record's own
  // check accepts.
  XChecklist::Bundle record;
  record.name = name;
  return record.HasSafeFileName();
}

// Holds the state of one planning run. It keeps references to the project, the file name and the
// error list, so these must outlive it, and Make moves its results out, so an instance serves for
// one call.
class Planner {
 public:
  Planner(const ContentProject& project, const std::string& projectFile, std::vector<PackError>& errors)
      : project_(project), projectFile_(projectFile), errors_(errors) {}

  std::optional<BundlePlan> Make(const std::vector<SourceTree::Entry>& files) {
    // The caller's list may already hold errors, so success is judged by whether it grew. The
    // checks all run before the decision, so one run reports as many problems as it can.
    size_t before = errors_.size();
    for (const auto& file : files) Add(file);
    for (auto& [entry, asset] : assets_) ResolveReferences(asset);
    CheckBundleTypes();
    CheckSpritePacks();
    CheckAtlasTags();
    if (errors_.size() != before) return std::nullopt;

    // The map is sorted by entry name, which puts the assets of each bundle in entry order
    // whatever order the files came in.
    for (auto& [entry, asset] : assets_) {
      if (!asset.bundle) continue;
      plan_.bundles[*asset.bundle].assets.push_back({entry, asset.sourceFile, std::move(asset.bytes)});
    }
    // Needs the direct dependencies of all bundles, since an indirect one is found by following
    // other bundles' edges.
    for (auto& [name, bundle] : plan_.bundles) bundle.dependencies = DependenciesOf(name);
    // The move is explicit because a member is not moved from implicitly; a plain return would
    // copy every asset's bytes.
    return std::move(plan_);
  }

 private:
  void Fail(const std::string& file, std::string message) { errors_.push_back({file, std::move(message)}); }

  void Add(const SourceTree::Entry& file) {
    std::string sourceFile = file.path.generic_string();
    std::string entry = AssetPath::entryName(file.relative);
    // The first file keeps the path and the later one is reported. The entry is not marked as
    // refused here, so references to it still resolve to the first file. The map also holds
    // embedded fonts, so a file that clashes with one is caught too.
    if (auto it = assets_.find(entry); it != assets_.end()) {
      return Fail(sourceFile, fmt::format("has the same asset path as {0} (asset paths ignore case)",
                                          it->second.sourceFile));
    }
    // Noted until the asset is taken, so that what references a refused asset is not also reported.
    refused_.insert(entry);
    SourceAsset asset;
    asset.sourceFile = sourceFile;
    asset.bundle =
        XChecklist::GetBundleNameByAsset(XChecklist::NormaliseAssetPath(file.relative), project_.bundleRules);
    if (asset.bundle && !isSafeBundleName(*asset.bundle)) {
      Fail(sourceFile,
           fmt::format("would go into the bundle \"{0}\", which is not a safe file name; change the "
                       "pack rules or the file's name",
                       *asset.bundle));
      return;
    }
    // An asset outside every bundle is neither read nor checked, but it is still recorded below.
    // That lets a reference to it be reported as left out by the rules and not as missing.
    if (asset.bundle) {
      auto bytes = engine::files::read(sourceFile);
      if (!bytes) return Fail(sourceFile, "cannot be read");
      asset.bytes = std::move(*bytes);
      EntryKind kind = AssetPath::kindOf(entry);
      if (kind == EntryKind::Document || kind == EntryKind::Scene) {
        std::string error;
        auto document = AssetDocument::Parse(asset.bytes, entry, error);
        if (!document) return Fail(sourceFile, error);
        asset.documentType = document->type;
        asset.references = std::move(document->references);
        // Only ordinary documents need a known type here; a scene's type is not looked up.
        if (kind == EntryKind::Document && !engine::AssetTypes::factory(document->type)) {
          return Fail(sourceFile, fmt::format("has the unknown asset type \"{0}\" (the types: {1})", document->type,
                                              fmt::join(engine::AssetTypes::documentTypes(), ", ")));
        }
        asset.atlas = std::move(document->atlas);
        if (!document->tag.empty()) atlasTags_.insert(document->tag);
        if (kind == EntryKind::Scene) AddScene(document->sceneName, *asset.bundle, sourceFile);
        if (document->type == "Font" && !EmbedFont(asset, entry, file.path)) return;
      }
      if (kind == EntryKind::Font) {
        std::string error;
        if (!FontPacker::CheckFontFile(asset.bytes, error)) return Fail(sourceFile, error);
      }
      if (kind == EntryKind::Audio) {
        // A clip that would not play must not ship: the shell could only log it at every play.
        std::string error;
        if (!engine::AudioInfoReader::read(asset.bytes, &error)) return Fail(sourceFile, error);
      }
    }
    // Reached only by an asset that passed its checks, so a refused file does not make its bundle
    // count as existing.
    if (asset.bundle) bundleNames_.insert(*asset.bundle);
    refused_.erase(entry);
    assets_.emplace(entry, std::move(asset));
  }

  // A Font document naming a font file outside the project: the file goes into the bundle beside it.
  bool EmbedFont(SourceAsset& document, const std::string& entry, const std::filesystem::path& path) {
    std::string error;
    auto embedded = FontPacker::Embed(document.bytes, entry, path, error);
    if (!error.empty()) {
      Fail(document.sourceFile, error);
      return false;
    }
    // No result and no error means that there is nothing to embed, and the document goes on as it
    // is.
    if (!embedded) return true;
    if (auto it = assets_.find(embedded->entry); it != assets_.end()) {
      Fail(document.sourceFile, fmt::format("would copy its font to the asset path of {0}", it->second.sourceFile));
      return false;
    }
    // The root is cut off so that the path has the form of a written reference:
    // "assets/fonts/a.ttf" is stored as "fonts/a.ttf", and ResolveReferences turns it back into
    // the entry name.
    document.references.push_back(embedded->entry.substr(AssetPath::kRoot.size()));
    SourceAsset font;
    font.sourceFile = document.sourceFile;
    // Sharing the document's bundle means that the added reference never creates a dependency
    // between bundles.
    font.bundle = document.bundle;
    font.bytes = std::move(embedded->bytes);
    assets_.emplace(embedded->entry, std::move(font));
    return true;
  }

  void AddScene(const std::string& name, const std::string& bundle, const std::string& sourceFile) {
    // An existing scene is left in place by emplace, so `it` then points to the first one, whose
    // file the message names.
    auto [it, added] = plan_.scenes.emplace(name, BundlePlan::Scene{bundle, sourceFile});
    if (!added) {
      Fail(sourceFile,
           fmt::format("is a second scene named \"{0}\", after {1}", name, it->second.sourceFile));
    }
  }

  // Checks each reference and notes the bundles it leads to.
  void ResolveReferences(const SourceAsset& asset) {
    for (const auto& reference : asset.references) {
      if (!isSafeAssetPath(reference)) {
        Fail(asset.sourceFile, fmt::format("references \"{0}\", which is not a safe asset path", reference));
        continue;
      }
      auto target = assets_.find(AssetPath::entryName(reference));
      if (target == assets_.end() && refused_.contains(AssetPath::entryName(reference))) {
        continue;  // its own error says why
      } else if (target == assets_.end()) {
        Fail(asset.sourceFile, fmt::format("references \"{0}\", which is not under assets/", reference));
      } else if (!target->second.bundle) {
        Fail(asset.sourceFile,
             fmt::format("references \"{0}\", which the pack rules leave out of every bundle", reference));
      } else if (*target->second.bundle != *asset.bundle) {
        // A reference within the same bundle adds no edge. The set folds repeated references
        // between two bundles into one.
        directDependencies_[*asset.bundle].insert(*target->second.bundle);
      }
    }
  }

  // Follows the direct edges outwards from the bundle. With A to B and B to C, the result for A is
  // B and C. Each bundle is queued only when first found, so cycles end, and the start is left
  // out, so A to B to A gives A just B.
  std::set<std::string> DependenciesOf(const std::string& bundle) const {
    std::set<std::string> found;
    std::deque<std::string> pending{bundle};
    while (!pending.empty()) {
      auto it = directDependencies_.find(pending.front());
      pending.pop_front();
      if (it == directDependencies_.end()) continue;
      for (const auto& next : it->second) {
        if (next != bundle && found.insert(next).second) pending.push_back(next);
      }
    }
    return found;
  }

  // A template because the cache types and bundle types are maps with different value types; only
  // their keys matter here.
  template <class Map>
  void CheckNamesBundles(const Map& types, const char* what) {
    for (const auto& [bundle, type] : types) {
      if (!bundleNames_.contains(bundle)) {
        Fail(projectFile_, fmt::format("{0}[\"{1}\"] names a bundle that no asset goes into", what, bundle));
      }
    }
  }

  void CheckBundleTypes() {
    CheckNamesBundles(project_.cacheTypes, "cacheType");
    CheckNamesBundles(project_.bundleTypes, "bundleType");
  }

  void CheckSpritePacks() {
    for (size_t i = 0; i < project_.spritePacks.size(); ++i) {
      const auto& realName = project_.spritePacks[i]->realName;
      std::string where = fmt::format("spritePacks[{0}]: realName \"{1}\"", i, realName);
      if (!isSafeAssetPath(realName)) {
        Fail(projectFile_, where + " is not a safe asset path");
        continue;
      }
      // The path goes through the same entry name mapping as a reference, so it finds the asset
      // under the key that Add gave it.
      auto atlas = assets_.find(AssetPath::entryName(realName));
      if (atlas == assets_.end() || !atlas->second.bundle) {
        Fail(projectFile_, where + " is not an asset that goes into a bundle");
      } else if (atlas->second.documentType != "SpriteAtlas") {
        Fail(projectFile_, where + " is not a SpriteAtlas document");
      }
    }
  }

  // A sprite packed in an atlas binds when an atlas with its tag loads: a tag that no atlas has never binds.
  void CheckAtlasTags() {
    // The names of sprite packs count as tags too, and must be added before the loop. A sprite
    // naming "ui" passes if a pack is named "ui", even when no SpriteAtlas document has that tag.
    for (const auto& pack : project_.spritePacks) atlasTags_.insert(pack->name);
    for (const auto& [entry, asset] : assets_) {
      if (!asset.atlas.empty() && !atlasTags_.contains(asset.atlas)) {
        Fail(asset.sourceFile, fmt::format("names the atlas \"{0}\", which no SpriteAtlas document has as its tag "
                                           "and no sprite pack names",
                                           asset.atlas));
      }
    }
  }

  const ContentProject& project_;
  const std::string& projectFile_;
  std::vector<PackError>& errors_;
  std::map<std::string, SourceAsset> assets_;  // by entry name
  std::set<std::string> refused_;  // entries whose file was refused
  std::set<std::string> bundleNames_;
  std::set<std::string> atlasTags_;
  std::map<std::string, std::set<std::string>> directDependencies_;
  BundlePlan plan_;
};

}  // namespace

std::optional<BundlePlan> BundlePlan::Make(const ContentProject& project,
                                           const std::vector<SourceTree::Entry>& files,
                                           const std::string& projectFile, std::vector<PackError>& errors) {
  return Planner(project, projectFile, errors).Make(files);
}

}  // namespace pack
