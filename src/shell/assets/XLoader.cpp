/*
 * Loads assets, sprites and scenes by looking them up in the current checklist and handing the
 * record found to BundleRuntimeManager. Initialize chooses that checklist, installed or shipped,
 * and has to run before the asset loads, which log an error and give up while none is current. The
 * asynchronous calls start coroutines that pass results through shared storage, and some failures
 * end without calling back. A scene that the checklist does not list goes to the engine's
 * SceneManager instead, and a sprite that no bundle covers is taken from its atlas.
 */
#include "shell/assets/XLoader.h"

#include <filesystem>
#include <system_error>

#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "shell/assets/AssetKit.h"
#include "shell/assets/BootRecovery.h"
#include "shell/assets/BundleRuntimeManager.h"
#include "shell/assets/InstalledContent.h"
#include "shell/core/CoroutineHelper.h"
#include "shell/core/Defines.h"

namespace shell {
namespace {

// The checklist keeps numbers that match no enumerator, hence the fallback name.
std::string_view locationName(XChecklist::Location location) {
  return engine::enumName(checklist::kLocationNames, location).value_or("Unknown");
}

std::string_view typeName(std::string_view type) { return type.empty() ? engine::AssetTypes::kAnyType : type; }

// Serves the error messages only; empty when the checklist gives no bundle name for the path.
std::string bundleNameOf(XChecklist& checklist, std::string_view path) {
  return checklist.GetBundleNameByAsset(path).value_or("");
}

// "ui/icons/star" has its last slash at index 8, so the result is "star". A path without a slash
// comes back whole, one that ends in a slash gives an empty string, and an extension is kept.
std::string lastSegment(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Null means either that no checklist is current or that it does not list the scene; both callers
// then turn to SceneManager.
std::shared_ptr<XChecklist::SceneRecord> sceneRecord(const std::string& name) {
  return XLoader::CurrentCheckList ? XLoader::CurrentCheckList->GetScene(name) : nullptr;
}

// Whether a checklist file is there with content: a missing or empty one counts as absent. Anything
// else (a folder too) is there, for the reader to accept or refuse with its reason.
bool hasContent(const std::string& path) {
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) return false;
  // When the size cannot be read, file_size returns the largest value of its type, so the file
  // still counts as having content and the reader gets to report the problem.
  return !std::filesystem::is_regular_file(status) || std::filesystem::file_size(path, ec) > 0;
}

// The shipped checklist: streamed from its file where the package is a folder, else read whole.
std::shared_ptr<XChecklist> loadShippedChecklist(const std::string& installed) {
  const std::string address = engine::files::join(Defines::StreamingAssetsPath(), Defines::ChecklistFileName);
  if (auto path = AssetKit::StreamingAssetsFilePath(address)) {
    // Once the package yields a file path, a missing or empty file there ends in null; the text
    // branch below is tried only when there is no such path.
    if (hasContent(*path)) return XChecklist::CreateFromFile(*path);
  } else if (auto text = AssetKit::LoadTextFromStreamingAssets(address); text && !text->empty()) {
    return XChecklist::CreateFromData(std::move(*text));
  }
  engine::Debug::Log("[XLoader.Initialize]Checklist not exist {0}", installed);
  return nullptr;
}

// The installed checklist when asked for and usable, else the shipped one. An empty installed file is
// deleted; one that cannot be read or loaded stays for the next update to replace, and the shipped one
// serves meanwhile.
std::shared_ptr<XChecklist> loadChecklist(bool useExternalFolder, const std::string& installed) {
  std::error_code ec;
  // Runs before the installed file is even looked for, so it happens on each start that asks for
  // installed content, whether or not there is any.
  if (useExternalFolder) BootRecovery::BeforeInstalledContent();
  if (useExternalFolder && std::filesystem::exists(installed, ec)) {
    engine::Debug::Log("[XLoader.Initialize]Load Checklist in ext path: {0}", installed);
    if (hasContent(installed)) {
      if (auto checklist = XChecklist::CreateFromFile(installed)) {
        // Content that cannot run whole is not run half: the update restores it.
        const std::string missing = InstalledContent::Check(*checklist);
        if (missing.empty()) {
          // Reached only when the installed checklist was read and its content found whole; each
          // fallback to the shipped one skips this call.
          BootRecovery::InstalledContentChosen();
          return checklist;
        }
        engine::Debug::LogError("[XLoader.Initialize] the installed content is not whole, the shipped one serves: {0}",
                                missing);
        return loadShippedChecklist(installed);
      }
      engine::Debug::LogError("[XLoader.Initialize] Checklist damaged, the shipped one serves: {0}", installed);
    } else {
      engine::Debug::Log("[XLoader.Initialize] Checklist damaged, delete now: {0}...", installed);
      // A failed deletion is ignored, as the shipped checklist is loaded next in either case.
      std::filesystem::remove(installed, ec);
    }
  }
  return loadShippedChecklist(installed);
}

}  // namespace

// Null until Initialize finds a usable checklist, and null again while a later Initialize is
// loading one.
std::shared_ptr<XChecklist> XLoader::CurrentCheckList;

void XLoader::Initialize(bool useExternalFolder) {
  CurrentCheckList = nullptr;
  const std::string installed = engine::files::join(Defines::PersistentDataPath(), Defines::ChecklistFileName);
  CurrentCheckList = loadChecklist(useExternalFolder, installed);
  // Comes after the assignment above, so the new checklist is already current while the manager
  // initializes.
  BundleRuntimeManager::Instance().Initialize();
  // Listening once: a handler added on every call would load each requested atlas once per call.
  static int atlasHandler = -1;
  engine::SpriteAtlasManager::atlasRequested.remove(atlasHandler);
  atlasHandler = engine::SpriteAtlasManager::atlasRequested.add(&XLoader::_SpriteAtlasRequested);
}

// Gives null after logging the reason for an empty path, a missing checklist, a path without a
// bundle record or an asset that the bundle does not yield.
std::shared_ptr<engine::Object> XLoader::Load(std::string_view path, std::string_view type) {
  engine::Debug::Log("[XLoader] Load: ({0} : {1})", path, typeName(type));
  if (path.empty()) {
    engine::Debug::LogError("[XLoader.Load] sent empty/null path!");
    return nullptr;
  }
  if (!CurrentCheckList) {
    engine::Debug::LogError("[XLoader.Load] no checklist is current, can not load res [{0}]", path);
    return nullptr;
  }
  auto record = CurrentCheckList->FindBundleByAsset(path);
  if (!record) {
    engine::Debug::LogError("[XLoader.Load] can not find bundle pack: [{0}] for res [{1}]",
                            bundleNameOf(*CurrentCheckList, path), path);
    return nullptr;
  }
  auto asset = BundleRuntimeManager::Instance().LoadAsset(*record, path, type);
  if (!asset) {
    engine::Debug::LogError("[XLoader] Can't find {0} in Location({1})", path, locationName(record->location));
  } else {
    engine::Debug::Log("[XLoader] ({0} : {1}) Loaded.", path, typeName(type));
  }
  return asset;
}

// Loads one after another and keeps the positions: a path that fails leaves null at its index, so
// the result is as long as paths.
std::vector<std::shared_ptr<engine::Object>> XLoader::LoadMulti(const std::vector<std::string>& paths) {
  std::vector<std::shared_ptr<engine::Object>> assets;
  assets.reserve(paths.size());
  for (const auto& path : paths) assets.push_back(Load(path));
  return assets;
}

// The arguments are taken by value and moved on, so the coroutine owns them and the caller's
// strings may go away while it is suspended.
engine::TaskHandle XLoader::LoadAsync(std::string path, std::string type, AssetCallback callback) {
  return CoroutineHelper::Run(_DoLoadAsync(std::move(path), std::move(type), std::move(callback)));
}

// The callback is not called when the path is empty, no checklist is current or no bundle record
// is found. Once the bundle load has been started, it is called even if the asset is missing, with
// null.
engine::Task XLoader::_DoLoadAsync(std::string path, std::string type, AssetCallback callback) {
  if (path.empty()) {
    engine::Debug::LogError("[XLoader._DoLoadAsync] sent empty/null path!");
    co_return;
  }
  if (!CurrentCheckList) {
    engine::Debug::LogError("[XLoader._DoLoadAsync] no checklist is current, can not load res [{0}]", path);
    co_return;
  }
  auto record = CurrentCheckList->FindBundleByAsset(path);
  if (!record) {
    engine::Debug::LogError("[XLoader._DoLoadAsync] can not find bundle pack: [{0}] for res [{1}]",
                            bundleNameOf(*CurrentCheckList, path), path);
    co_return;
  }
  // The bundle's task may outlive this one; the asset it reports lands in shared storage.
  auto reported = std::make_shared<std::shared_ptr<engine::Object>>();
  auto load = BundleRuntimeManager::Instance().LoadAssetAsync(
      *record, path, type, [reported](std::shared_ptr<engine::Object> asset) { *reported = std::move(asset); });
  // A load that finished at once is not awaited, so its result is handed on without suspending
  // here.
  if (!load.isDone()) co_await load;
  if (!*reported) {
    engine::Debug::LogError("[XLoader._DoLoadAsync] Can't find {0} in Location({1})", path,
                            locationName(record->location));
  }
  if (callback) callback(*reported);
}

engine::TaskHandle XLoader::LoadMultiAsync(std::vector<std::optional<std::string>> paths, AssetsCallback callback) {
  return CoroutineHelper::Run(_DoLoadMultiAsync(std::move(paths), std::move(callback)));
}

engine::Task XLoader::_DoLoadMultiAsync(std::vector<std::optional<std::string>> paths, AssetsCallback callback) {
  // One slot per path, filled by index, so the order follows paths and not the order in which
  // loads finish. For {"a", none, "b"} slot 1 stays null while "a" and "b" fill slots 0 and 2.
  auto results = std::make_shared<std::vector<std::shared_ptr<engine::Object>>>(paths.size());
  std::vector<engine::TaskHandle> loads;
  loads.reserve(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    if (!paths[i]) engine::Debug::LogError("path");
    // An absent path goes on as an empty one, which _DoLoadAsync refuses without reporting; the
    // slot is then left null. The index is captured by value because the loop moves on before the
    // asset arrives.
    loads.push_back(LoadAsync(paths[i].value_or(""), "", [results, i](std::shared_ptr<engine::Object> asset) {
      (*results)[i] = std::move(asset);
    }));
  }
  // A load that ends without reporting (an empty path, a path no bundle covers) leaves none in its place
  // rather than holding the callback back for ever.
  for (const auto& load : loads) {
    // All loads were started by the loop above, so waiting for them in turn does not make them run
    // one by one.
    if (!load.isDone()) co_await load;
  }
  if (callback) callback(std::move(*results));
}

// Loads only scenes that the checklist does not list. A listed one needs its bundle loaded first,
// which only LoadSceneAsync does, so it is refused here with an error.
void XLoader::LoadScene(const std::string& name) {
  engine::Debug::Log("XLoader.LoadScene loading: {0}", name);
  BundleRuntimeManager::Instance().ReleaseSceneCachedBundleOnSceneSwitch();
  if (!sceneRecord(name)) {
    engine::SceneManager::LoadScene(name, engine::LoadSceneMode::Single);
  } else {
    engine::Debug::LogError("[XLoader] can't load scene in sync load {0}", name);
  }
}

engine::TaskHandle XLoader::LoadSceneAsync(std::string name, SceneCallback callback) {
  // Done in the call itself, before the coroutine is created, so scene-cached bundles are released
  // ahead of any loading for the new scene.
  BundleRuntimeManager::Instance().ReleaseSceneCachedBundleOnSceneSwitch();
  return CoroutineHelper::Run(_DoLoadSceneAsync(std::move(name), std::move(callback)));
}

engine::Task XLoader::_DoLoadSceneAsync(std::string name, SceneCallback callback) {
  engine::Debug::Log("XLoader.LoadScene loading: {0}", name);
  if (auto record = sceneRecord(name)) {
    engine::Debug::Log("XLoader.LoadScene bundle loading: {0}", name);
    auto load = BundleRuntimeManager::Instance().LoadScene(*record);
    if (!load.isDone()) co_await load;
  } else {
    engine::Debug::Log("XLoader.LoadScene native loading: {0}", name);
    auto operation = engine::SceneManager::LoadSceneAsync(name, engine::LoadSceneMode::Single);
    // Without an operation there is nothing to wait for, and the check of the active scene below
    // decides the outcome.
    if (operation && !operation->isDone()) co_await operation;
  }
  auto* active = engine::SceneManager::GetActiveScene();
  const std::string activeName = active ? active->name() : std::string();
  engine::Debug::Log("XLoader.LoadScene {0} loaded", activeName);
  // Success is judged by the active scene's name, which must equal the requested one exactly. If
  // "Battle" was asked for and "Lobby" is still active, the callback gets false.
  if (callback) callback(activeName == name);
}

// A bundle that covers the sprite's own path wins over an atlas. With no checklist, or with
// neither bundle nor atlas, the error is logged and the callback is not called.
void XLoader::LoadSpriteAsync(std::string spritePath, SpriteCallback callback) {
  if (!CurrentCheckList) {
    engine::Debug::LogError("[XLoader.LoadSpriteAsync] no checklist is current, can not load res [{0}]", spritePath);
    return;
  }
  if (CurrentCheckList->FindBundleByAsset(spritePath)) {
    LoadAsync<engine::Sprite>(std::move(spritePath), std::move(callback));
    return;
  }
  auto pack = CurrentCheckList->FindPackBySprite(spritePath);
  if (!pack) {
    engine::Debug::LogError("{0} can't find any where", spritePath);
    return;
  }
  // The task handle is dropped, so the callback is the caller's only sign that the sprite is
  // ready.
  CoroutineHelper::Run(_DoLoadPackedSprite(std::move(spritePath), pack->realName, std::move(callback)));
}

// Unlike a plain asset load, this calls back even when the atlas load ends without reporting: the
// shared slot then stays null and the callback gets a null sprite.
engine::Task XLoader::_DoLoadPackedSprite(std::string spritePath, std::string atlasPath, SpriteCallback callback) {
  auto atlas = std::make_shared<std::shared_ptr<engine::SpriteAtlas>>();
  auto load = LoadAsync<engine::SpriteAtlas>(
      atlasPath, [atlas](std::shared_ptr<engine::SpriteAtlas> loaded) { *atlas = std::move(loaded); });
  if (!load.isDone()) co_await load;
  std::shared_ptr<engine::Sprite> sprite;
  if (*atlas) {
    // The atlas is asked for the sprite by the last segment of its path, not by the whole path.
    const std::string spriteName = lastSegment(spritePath);
    sprite = (*atlas)->GetSprite(spriteName);
    if (!sprite) {
      engine::Debug::LogError("[XLoader.LoadSpriteAsync] atlas {0} has no sprite {1}", atlasPath, spriteName);
    }
  }
  if (callback) callback(std::move(sprite));
}

engine::AsyncOperationPtr XLoader::UnloadUnusedAssets() { return engine::Resources::UnloadUnusedAssets(); }

void XLoader::Update() { BundleRuntimeManager::Instance().Update(); }

// The tag is only the key of the pack; what gets loaded is the asset path in its realName. For an
// unknown tag, or with no checklist, the engine's callback is not called.
void XLoader::_SpriteAtlasRequested(const std::string& tag, engine::SpriteAtlasManager::AtlasCallback callback) {
  engine::Debug::Log("XLoader._SpriteAtlasRequested: {0}", tag);
  auto pack = CurrentCheckList ? CurrentCheckList->GetSpritePack(tag) : nullptr;
  if (!pack) {
    engine::Debug::LogError("XLoader._SpriteAtlasRequested can't find spriteAtlas {0} in resource!", tag);
    return;
  }
  // The callback moves into the lambda because the load may finish after this handler has
  // returned.
  LoadAsync<engine::SpriteAtlas>(pack->realName,
                                 [callback = std::move(callback)](std::shared_ptr<engine::SpriteAtlas> atlas) {
                                   if (callback) callback(std::move(atlas));
                                 });
}

}  // namespace shell
