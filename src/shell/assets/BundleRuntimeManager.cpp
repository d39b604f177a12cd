/*
 * Opens bundle archives on demand and closes them when nothing needs them. Each load finds its
 * AssetBundleInfo in a table filled on first use, opens the archive with its direct dependencies,
 * then reads the asset or scene from it. The blocking and the frame-task path share the entry's
 * state: isDone says the archive is open, isLoading that a task is opening it, refCount how many
 * asynchronous loads read from it. Releases go by that state, so a load must raise refCount before
 * it first waits on the archive. Initialize swaps the table, and loads still running finish on
 * their old entries.
 */
#include "shell/assets/BundleRuntimeManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "platform/assets/AssetBundleCreateRequest.h"
#include "platform/assets/AssetBundleRequest.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/Waits.h"
#include "shell/assets/AssetKit.h"
#include "shell/assets/DamagedFiles.h"
#include "shell/assets/XLoader.h"
#include "shell/core/CoroutineHelper.h"
#include "shell/core/Defines.h"

namespace shell {
namespace {

float gameTime() { return static_cast<float>(engine::Time::time()); }

// A value without a name in the table is logged as its number.
std::string cacheTypeName(XChecklist::CacheType type) {
  auto name = engine::enumName(checklist::kCacheTypeNames, type);
  return name ? std::string(*name) : std::to_string(static_cast<int>(type));
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string lowerCased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A bundle's isLoading flag owned by one frame task: set for the task's open, cleared when the open
// ends, and also when the task is stopped in between, so no other load waits on it forever.
class LoadingFlag {
 public:
  // Keeps a bare pointer, so the owning task must hold the entry's shared_ptr for longer than this
  // object lives. The parameter of _LoadAssetBundleAsync does: a coroutine destroys its locals
  // before its parameters.
  explicit LoadingFlag(AssetBundleInfo& info) : info_(&info) { info.isLoading = true; }
  ~LoadingFlag() { clear(); }
  LoadingFlag(const LoadingFlag&) = delete;
  LoadingFlag& operator=(const LoadingFlag&) = delete;
  // Forgets the entry after the first call, so the destructor cannot lower a flag that another
  // open has raised since.
  void clear() {
    if (info_) info_->isLoading = false;
    info_ = nullptr;
  }

 private:
  AssetBundleInfo* info_;
};

// One load in flight from a bundle: counted while it lasts, also when its task is stopped mid-way.
class LoadInFlight {
 public:
  // Raises the count at once. While it is above zero, neither _ReleaseBundle nor Initialize closes
  // the archive.
  explicit LoadInFlight(AssetBundleInfo& info) : info_(&info) { info.IncRef(gameTime()); }
  ~LoadInFlight() { end(); }
  LoadInFlight(const LoadInFlight&) = delete;
  LoadInFlight& operator=(const LoadInFlight&) = delete;
  // Called by hand before _EndUse, which must see the count without this load. The destructor then
  // finds no entry and does not count down twice.
  void end() {
    if (info_) info_->DecRef();
    info_ = nullptr;
  }

 private:
  AssetBundleInfo* info_;
};

// Unload(false) frees the archive but leaves objects already loaded from it alive. Clearing isDone
// makes the next load open the file again. An entry that was never opened passes through
// unchanged.
void closeArchive(AssetBundleInfo& info) {
  if (info.bundle) info.bundle->Unload(false);
  info.bundle.reset();
  info.isDone = false;
}

}  // namespace

BundleRuntimeManager& BundleRuntimeManager::Instance() {
  static BundleRuntimeManager instance;
  return instance;
}

std::string BundleRuntimeManager::persistantFolder() {
  return engine::files::join(Defines::PersistentDataPath(), Defines::BundleFolderName);
}

std::string BundleRuntimeManager::streamBaseFolder() {
  std::string folder = engine::files::join(Defines::StreamingAssetsPath(), "bundle");
  std::replace(folder.begin(), folder.end(), '\\', '/');
  return folder;
}

// Archives must close before the table is emptied, since the entries are reached through it. An
// entry with a load in flight lives on through the shared_ptr that its task holds.
void BundleRuntimeManager::Initialize() {
  for (auto& info : _bundleInfos) {
    // A load in flight keeps its archive until it ends (_EndUse closes it then); every other one closes.
    if (info->refCount <= 0) closeArchive(*info);
  }
  _bundles.clear();
  _bundleInfos.clear();
  _checklist = XLoader::CurrentCheckList;
  engine::Resources::UnloadUnusedAssets();
}

// A name that the checklist lacks is not remembered, so asking again searches the checklist again.
// With no checklist set, names outside the table give null.
std::shared_ptr<AssetBundleInfo> BundleRuntimeManager::GetAssetBundleInfo(std::string_view bundleName) const {
  if (auto it = _bundles.find(bundleName); it != _bundles.end()) return it->second;
  // Entries are made on first use: a checklist of a million bundles costs the boot nothing here.
  auto pack = _checklist ? _checklist->GetPack(bundleName) : nullptr;
  if (!pack) return nullptr;
  auto info = std::make_shared<AssetBundleInfo>(std::move(pack));
  // The key views the name inside the entry's own record, not the bundleName argument, whose text
  // may be gone after the call.
  _bundles.emplace(std::string_view(info->pack->name), info);
  _bundleInfos.push_back(info);
  return info;
}

// Compares the entry itself, not just its name: after Initialize the new table may hold a
// different entry under the same name.
bool BundleRuntimeManager::_InTable(const AssetBundleInfo& info) const {
  auto it = _bundles.find(std::string_view(info.pack->name));
  return it != _bundles.end() && it->second.get() == &info;
}

// With two loads on an entry that left the table, the first to end sees refCount 1 and leaves the
// archive open; the second sees 0 and closes it. Entries still in the table are left to
// _ReleaseBundle.
void BundleRuntimeManager::_EndUse(AssetBundleInfo& info) {
  // The table was rebuilt while this load ran: the archive it kept open for the load closes now.
  if (info.refCount <= 0 && info.isDone && !_InTable(info)) closeArchive(info);
}

// Does not look at isLoading. If a task is opening the same bundle, this call opens it anyway, and
// the task later finds isDone set and drops its own archive. After a failure isDone stays false,
// so the next call tries again.
std::shared_ptr<engine::AssetBundle> BundleRuntimeManager::_LoadAssetBundle(AssetBundleInfo& info,
                                                                            bool loadDependence) {
  if (info.isDone) return info.bundle;
  if (loadDependence) {
    _LoadDependencies(*info.pack);
    if (info.isDone) return info.bundle;  // it listed itself among its dependencies
  }
  auto bundle = engine::AssetBundle::LoadFromFile(info.url(), info.archiveOffset());
  if (!bundle) {
    engine::Debug::LogError("BundleRuntimeManager._LoadAssetBundle can't load bundle: {0}", info.pack->name);
    _NoteIfDamaged(info, "it does not open");
    return nullptr;
  }
  info.bundle = bundle;
  info.isDone = true;
  engine::Debug::Log("BundleRuntimeManager._LoadAssetBundle load done bundle: {0}", info.pack->name);
  return bundle;
}

// Opens dependencies with loadDependence false, which ends the recursion after one level, even for
// bundles that name each other. A dependency that is unknown or fails to open does not stop the
// bundle itself.
void BundleRuntimeManager::_LoadDependencies(const XChecklist::Bundle& pack) {
  if (!pack.dependencies) return;
  for (const auto& name : *pack.dependencies) {
    auto dependency = GetAssetBundleInfo(name);
    if (!dependency) continue;
    if (!dependency->isDone) _LoadAssetBundle(*dependency, false);
    dependency->AddDepended(pack.name);
  }
}

// Takes the entry by shared_ptr so that it outlives an Initialize during a wait. The task returns
// no result: callers test isDone afterwards. A task that waited for another open returns if that
// one succeeded and otherwise makes its own attempt.
engine::Task BundleRuntimeManager::_LoadAssetBundleAsync(std::shared_ptr<AssetBundleInfo> info,
                                                         bool loadDependence) {
  while (info->isLoading) co_await engine::NextFrame{};
  if (info->isDone) co_return;

  const std::string url = info->url();
  engine::Debug::Log("BundleRuntimeManager._LoadAssetBundleAsync {0}", url);
  // Nothing suspends between the isLoading test and this line, so two tasks cannot both get past
  // the test and open the same bundle. The flag also covers the time spent on dependencies.
  LoadingFlag loading(*info);
  if (loadDependence) {
    auto dependencies = CoroutineHelper::Run(_LoadDependenciesAsync(info->pack));
    if (!dependencies.isDone()) co_await dependencies;
  }
  auto request = engine::AssetBundle::LoadFromFileAsync(url, info->archiveOffset());
  if (request && !request->isDone()) co_await engine::AsyncOperationPtr(request);
  // Nothing suspends from here until isDone is settled, so a waiting task cannot see the flag down
  // while the result is still pending.
  loading.clear();

  const std::string& name = info->pack->name;
  std::shared_ptr<engine::AssetBundle> opened = request ? request->assetBundle() : nullptr;
  if (info->isDone) {
    // A synchronous open of the same bundle finished meanwhile: keep that one.
    if (opened) opened->Unload(false);
    co_return;
  }
  if (!request || !request->isDone()) {
    engine::Debug::LogError("BundleRuntimeManager.LoadAssetBundleAsync can't async load bundle: {0} reason: {1}",
                            name, "NOT FOUND!");
    _NoteIfDamaged(*info, "it does not open");
  } else if (opened) {
    info->bundle = std::move(opened);
    info->isDone = true;
    engine::Debug::Log("BundleRuntimeManager.LoadAssetBundleAsync async load done bundle: {0}", name);
  } else {
    engine::Debug::LogError("BundleRuntimeManager.LoadAssetBundleAsync can't async load bundle: {0}", name);
    _NoteIfDamaged(*info, "it does not open");
  }
}

// Starts the opens one after another without waiting in between, so they can overlap, and then
// waits for the flags to drop. Holding the record by shared_ptr keeps its dependency list alive
// across the waits.
engine::Task BundleRuntimeManager::_LoadDependenciesAsync(std::shared_ptr<XChecklist::Bundle> pack) {
  if (!pack->dependencies) co_return;
  std::vector<std::shared_ptr<AssetBundleInfo>> opening;
  for (const auto& name : *pack->dependencies) {
    // A bundle listing itself would wait on its own open.
    if (name == pack->name) continue;
    auto dependency = GetAssetBundleInfo(name);
    if (!dependency) continue;
    if (!dependency->isDone) CoroutineHelper::Run(_LoadAssetBundleAsync(dependency, false));
    // Registered while the open may still be running, so that a release in the meantime counts the
    // dependency as needed.
    dependency->AddDepended(pack->name);
    opening.push_back(std::move(dependency));
  }
  // Waits on the flag rather than on task handles, which also covers an open that another task
  // began. A failed open lowers the flag too, so it does not hold up the dependent bundle.
  for (const auto& dependency : opening) {
    while (dependency->isLoading) co_await engine::NextFrame{};
  }
}

std::shared_ptr<engine::Object> BundleRuntimeManager::LoadAsset(const XChecklist::Bundle& info,
                                                                std::string_view assetName, std::string_view type) {
  auto bundleInfo = GetAssetBundleInfo(info.name);
  if (!bundleInfo) {
    engine::Debug::LogError("BundleRuntimeManager.LoadAsset bundle {0} is not in the table", info.name);
    return nullptr;
  }
  auto bundle = _LoadAssetBundle(*bundleInfo, true);
  if (!bundle) return nullptr;
  // No LoadInFlight is needed in this function: the load ends within the call, so on the main
  // thread no release can come in between.
  bundleInfo->lastReadTime = gameTime();
  auto asset = bundle->LoadAsset(engine::files::join(Defines::BundleSourcePath, assetName), type);
  if (!asset) _NoteIfDamaged(*bundleInfo, "an asset does not load");
  return asset;
}

// Location::Data is the one location checked; the others return at once.
void BundleRuntimeManager::_NoteIfDamaged(const AssetBundleInfo& info, const char* what) {
  if (info.pack->location != XChecklist::Location::Data) return;
  // Read again only after a failure: a load that works costs nothing more.
  const auto checksum = AssetKit::ComputeFileChecksum(info.url());
  // An intact file means that the failure has another cause, such as an asset name the bundle does
  // not contain.
  if (checksum && *checksum == info.pack->checksum) return;
  // The record joins the failure with the finding, for example "it does not open; it cannot be
  // read".
  DamagedFiles::Record(*info.pack, checksum ? fmt::format("{0}; its CRC-32 is {1}", what, *checksum)
                                            : fmt::format("{0}; it cannot be read", what));
}

engine::TaskHandle BundleRuntimeManager::LoadAssetAsync(const XChecklist::Bundle& info, std::string assetName,
                                                        std::string type, AssetCallback callback) {
  // The name is copied because the task may outlive the record that the caller passed by
  // reference.
  return CoroutineHelper::Run(_DoLoadAssetAsync(info.name, std::move(assetName), std::move(type), std::move(callback)));
}

// The callback also stays uncalled when the bundle is not in the table. An asset that fails to
// load does reach it, as null.
engine::Task BundleRuntimeManager::_DoLoadAssetAsync(std::string bundleName, std::string assetName, std::string type,
                                                     AssetCallback callback) {
  auto info = GetAssetBundleInfo(bundleName);
  if (!info) {
    engine::Debug::LogError("BundleRuntimeManager.LoadAssetAsync bundle {0} is not in the table", bundleName);
    co_return;
  }
  if (!info->isDone) {
    auto open = CoroutineHelper::Run(_LoadAssetBundleAsync(info, true));
    if (!open.isDone()) co_await open;
    if (!info->isDone) co_return;
  }
  // Counted right after the isDone test, with no suspension in between, so the archive cannot
  // close before the count protects it.
  LoadInFlight inFlight(*info);
  // The whole path is lower-cased, root folder included: "UI/Main.prefab" becomes the lower-cased
  // BundleSourcePath followed by "/ui/main.prefab".
  const std::string fullName = lowerCased(std::string(Defines::BundleSourcePath) + "/" + assetName);
  auto request = info->bundle->LoadAssetAsync(fullName, type);
  if (request && !request->isDone()) co_await engine::AsyncOperationPtr(request);
  inFlight.end();
  // May close the archive before the asset is taken from the request. That works because
  // closeArchive leaves loaded objects alive.
  _EndUse(*info);
  auto asset = request ? request->asset() : nullptr;
  if (!asset) _NoteIfDamaged(*info, "an asset does not load");
  // Runs last, so the callback finds this load already ended and can start others.
  if (callback) callback(asset);
}

engine::TaskHandle BundleRuntimeManager::LoadScene(const XChecklist::SceneRecord& info) {
  return CoroutineHelper::Run(_DoLoadSceneAsync(info.name, info.inBundle));
}

engine::Task BundleRuntimeManager::_DoLoadSceneAsync(std::string sceneName, std::string bundleName) {
  auto info = GetAssetBundleInfo(bundleName);
  if (!info) {
    engine::Debug::LogError("BundleRuntimeManager.LoadScene bundle {0} of scene {1} is not in the table", bundleName,
                            sceneName);
    co_return;
  }
  if (!info->isDone) {
    auto open = CoroutineHelper::Run(_LoadAssetBundleAsync(info, true));
    if (!open.isDone()) co_await open;
    if (!info->isDone) co_return;
  }
  // Holds the archive open while the scene loads. A scene-switch release in that time sees
  // refCount 1 and passes the bundle over.
  LoadInFlight inFlight(*info);
  auto operation = engine::SceneManager::LoadSceneAsync(sceneName, engine::LoadSceneMode::Single);
  if (operation && !operation->isDone()) co_await operation;
  inFlight.end();
  _EndUse(*info);
}

void BundleRuntimeManager::ReleaseSceneCachedBundleOnSceneSwitch() { _ReleaseBundle(XChecklist::CacheType::InScene); }

void BundleRuntimeManager::Update() { _ReleaseBundle(XChecklist::CacheType::None); }

// Bundles of type None go on either call, InScene ones on a scene switch alone. Other cache types
// match neither call and stay open until Initialize.
void BundleRuntimeManager::_ReleaseBundle(XChecklist::CacheType cacheType) {
  auto qualifies = [cacheType](const AssetBundleInfo& info) {
    const auto type = info.pack->cacheType;
    return info.isDone && info.refCount <= 0 && (type == cacheType || type == XChecklist::CacheType::None);
  };
  std::vector<std::shared_ptr<AssetBundleInfo>> released;
  for (const auto& info : _bundleInfos) {
    if (!qualifies(*info)) continue;
    // The filter lets negative counts through, so an unbalanced count is logged here and then
    // reset, and does not keep the archive open.
    if (info->refCount < 0) {
      engine::Debug::LogError("AssetManager.Unload bundle:{0} refCount({1}) incorrect!", info->pack->name,
                              info->refCount);
    }
    info->ResetRef();
    if (info->pack->dependencies) {
      for (const auto& name : *info->pack->dependencies) {
        if (auto dependency = GetAssetBundleInfo(name)) dependency->RemoveDepended(info->pack->name);
      }
    }
    released.push_back(info);
  }
  // Closing waits for a second pass so that table order does not matter. If A depends on B and
  // both qualify, the first pass takes A off B's dependents, and B closes here even when it stands
  // before A. A bundle that still has dependents stays open.
  for (const auto& info : released) {
    if (info->DependedCount() != 0) continue;
    closeArchive(*info);
    engine::Debug::Log("AssetManager.UnloadAssetBundle bundle:{0} unloaded ref:{1} cache type: {2}", info->pack->name,
                       info->refCount, cacheTypeName(info->pack->cacheType));
  }
}

// Looks through the table again each frame, so opens that start during the wait prolong it. Opens
// on entries that Initialize has dropped are not waited for.
engine::Task BundleRuntimeManager::WaitBundleAllLoaded() {
  auto anyLoading = [this] {
    return std::any_of(_bundleInfos.begin(), _bundleInfos.end(), [](const auto& info) { return info->isLoading; });
  };
  while (anyLoading()) co_await engine::NextFrame{};
}

}  // namespace shell
