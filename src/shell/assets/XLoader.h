#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/AssetTypes.h"
#include "platform/assets/Sprite.h"
#include "platform/assets/SpriteAtlas.h"
#include "platform/assets/SpriteAtlasManager.h"
#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Object.h"
#include "platform/engine/Task.h"
#include "shell/assets/XChecklist.h"

namespace shell {

// The facade through which Lua and the shell load content by asset path. It owns the current checklist,
// resolves a path to the bundle that holds it through the checklist's pack rules and hands the load to
// BundleRuntimeManager; it loads scenes (from a bundle when the checklist lists them, else built in),
// serves sprites out of atlases and answers the engine's requests for atlases. Content comes only from
// bundles. Failures are error lines in the log and a none result; while no checklist is current nothing
// can be resolved and every load fails that way.
//
// Paths are relative to the bundled-resources root, with extension ("imagev1/icon.png"). `type` is an
// asset type name as the asset layer registers it ("GameObject", "Sprite", "SpriteAtlas", ...); "" or
// "Object" takes whatever the path holds. Asynchronous operations are frame tasks on CoroutineHelper's
// runner. Main thread only.
class XLoader {
 public:
  using AssetCallback = std::function<void(std::shared_ptr<engine::Object>)>;
  using AssetsCallback = std::function<void(std::vector<std::shared_ptr<engine::Object>>)>;
  using SceneCallback = std::function<void(bool)>;
  using SpriteCallback = std::function<void(std::shared_ptr<engine::Sprite>)>;

  static std::shared_ptr<XChecklist> CurrentCheckList;

  // Makes the installed checklist (useExternalFolder) or the shipped one current, rebuilds the bundle
  // table and listens to the engine's atlas requests (once, however often it is called). An empty
  // installed checklist is deleted and the shipped one is read instead; one that cannot be read or
  // loaded is logged and the shipped one serves until an update replaces it.
  static void Initialize(bool useExternalFolder);

  static std::shared_ptr<engine::Object> Load(std::string_view path, std::string_view type = {});
  // None also for an asset of another type.
  template <class T>
  static std::shared_ptr<T> Load(std::string_view path) {
    return std::dynamic_pointer_cast<T>(Load(path, engine::AssetTypeName<T>::value));
  }
  // Same order and length as `paths`; none where a load failed.
  static std::vector<std::shared_ptr<engine::Object>> LoadMulti(const std::vector<std::string>& paths);

  // The callback receives the asset or none; it is not called for an empty path or a path that no
  // bundle covers.
  static engine::TaskHandle LoadAsync(std::string path, std::string type, AssetCallback callback);
  template <class T>
  static engine::TaskHandle LoadAsync(std::string path, std::function<void(std::shared_ptr<T>)> callback) {
    return LoadAsync(std::move(path), engine::AssetTypeName<T>::value,
                     [callback = std::move(callback)](std::shared_ptr<engine::Object> asset) {
                       if (callback) callback(std::dynamic_pointer_cast<T>(asset));
                     });
  }
  // Loads every path side by side; the callback receives the results in order once every load ended
  // (none for a path that failed, including one that was missing), at once when there are no paths.
  static engine::TaskHandle LoadMultiAsync(std::vector<std::optional<std::string>> paths, AssetsCallback callback);

  // Built-in scenes only; a scene that the checklist lists is refused (bundle scenes load asynchronously).
  static void LoadScene(const std::string& name);
  // The callback receives whether the active scene then has this name.
  static engine::TaskHandle LoadSceneAsync(std::string name, SceneCallback callback);
  // A sprite of a bundle, or the sprite named by the path's last segment out of the atlas of the sprite
  // pack that lists the path or its folder (none when that atlas or sprite cannot be had).
  static void LoadSpriteAsync(std::string spritePath, SpriteCallback callback);

  static engine::AsyncOperationPtr UnloadUnusedAssets();
  // The periodic bundle release; nothing in the shell calls it.
  static void Update();

  // The engine's request for the atlas of a tag: the atlas of the sprite pack of that name.
  static void _SpriteAtlasRequested(const std::string& tag, engine::SpriteAtlasManager::AtlasCallback callback);

 private:
  static engine::Task _DoLoadAsync(std::string path, std::string type, AssetCallback callback);
  static engine::Task _DoLoadMultiAsync(std::vector<std::optional<std::string>> paths, AssetsCallback callback);
  static engine::Task _DoLoadSceneAsync(std::string name, SceneCallback callback);
  static engine::Task _DoLoadPackedSprite(std::string spritePath, std::string atlasPath, SpriteCallback callback);
};

}  // namespace shell
