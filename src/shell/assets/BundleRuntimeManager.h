#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Task.h"
#include "shell/assets/AssetBundleInfo.h"
#include "shell/assets/RecordTable.h"
#include "shell/assets/XChecklist.h"

namespace shell {

// Opens the bundles of the current checklist when an asset or scene from them is first asked for (their
// dependencies first, one level deep), counts the asynchronous loads in flight per bundle, and closes
// bundles again by their cache type when a scene switch releases them. Which bundle holds an asset is
// the caller's business (XLoader). Asynchronous work runs as frame tasks on CoroutineHelper's runner.
// Main thread only.
class BundleRuntimeManager {
 public:
  using AssetCallback = std::function<void(std::shared_ptr<engine::Object>)>;

  static BundleRuntimeManager& Instance();

  // Persistent storage joined with "bundle"; the package's "bundle" folder with forward slashes.
  static std::string persistantFolder();
  static std::string streamBaseFolder();

  // Closes every open archive (loaded objects stay alive; an archive that a load in flight reads closes
  // when that load ends), empties the table, takes XLoader::CurrentCheckList as the checklist that the
  // table follows, and asks the engine to unload unused assets. Entries are made on first use.
  void Initialize();
  // The entry of a bundle of the checklist, made when first asked for; none for a name it lacks.
  std::shared_ptr<AssetBundleInfo> GetAssetBundleInfo(std::string_view bundleName) const;

  // `assetName` is relative to the bundled-resources root, with extension; `type` is an asset type name
  // ("" or "Object" for any). Opens the bundle and its dependencies synchronously when needed.
  std::shared_ptr<engine::Object> LoadAsset(const XChecklist::Bundle& info, std::string_view assetName,
                                            std::string_view type);
  // The callback receives the asset or none; it is not called when the bundle cannot be opened.
  engine::TaskHandle LoadAssetAsync(const XChecklist::Bundle& info, std::string assetName, std::string type,
                                    AssetCallback callback);
  // Loads the bundle's scene in place of all loaded scenes; the handle ends when it is loaded or the
  // attempt ended.
  engine::TaskHandle LoadScene(const XChecklist::SceneRecord& info);

  // The scene-switch release (InScene and None bundles) and the periodic one (None bundles).
  void ReleaseSceneCachedBundleOnSceneSwitch();
  void Update();

  // A frame task that ends once no bundle is being opened asynchronously.
  engine::Task WaitBundleAllLoaded();

 private:
  BundleRuntimeManager() = default;

  std::shared_ptr<engine::AssetBundle> _LoadAssetBundle(AssetBundleInfo& info, bool loadDependence);
  void _LoadDependencies(const XChecklist::Bundle& pack);
  engine::Task _LoadAssetBundleAsync(std::shared_ptr<AssetBundleInfo> info, bool loadDependence);
  engine::Task _LoadDependenciesAsync(std::shared_ptr<XChecklist::Bundle> pack);
  engine::Task _DoLoadAssetAsync(std::string bundleName, std::string assetName, std::string type,
                                 AssetCallback callback);
  engine::Task _DoLoadSceneAsync(std::string sceneName, std::string bundleName);
  void _ReleaseBundle(XChecklist::CacheType cacheType);
  bool _InTable(const AssetBundleInfo& info) const;
  void _EndUse(AssetBundleInfo& info);
  // After a bundle failed to open or to give an asset: a downloaded file whose bytes are no longer the
  // ones its record names is recorded as damaged, for the next update to fetch again.
  static void _NoteIfDamaged(const AssetBundleInfo& info, const char* what);

  std::shared_ptr<XChecklist> _checklist;
  // Keyed by a view of the entry's record name, which lives as long as the entry. Filled on first use,
  // so mutable behind the const lookup.
  mutable std::unordered_map<std::string_view, std::shared_ptr<AssetBundleInfo>> _bundles;
  mutable std::vector<std::shared_ptr<AssetBundleInfo>> _bundleInfos;  // in the order they were made
};

}  // namespace shell
