#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/AssetBundleCreateRequest.h"
#include "platform/assets/AssetBundleRequest.h"
#include "platform/assets/AssetTypes.h"
#include "platform/assets/EntryDecoder.h"
#include "platform/engine/Object.h"

namespace engine {

class BundleArchive;

// An opened bundle: its archive's entries as typed assets, and the scenes it holds. Asset names are the
// entries' paths ("assets/bundledres/imagev1/icon.png"), compared in lower case; a path relative to the
// bundled-resources root finds the same entry. Loading the same asset twice gives the same object while
// it is loaded. Main thread only (the async variants do their reading in the background).
class AssetBundle : public Object {
 public:
  struct SceneEntry {
    std::string name;   // the scene document's "name", else the entry's file name without extension
    std::string entry;  // the entry holding the scene document
  };

  // Opens the bundle file whose archive starts `offset` bytes in; none and `error` (also logged as a
  // warning) when the file is missing, too short or holds no archive there.
  static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path, uint64_t offset = 0,
                                                   std::string* error = nullptr);
  // The same, with the file read and the archive opened on the background thread; the request is done
  // on a later frame.
  static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path,
                                                                     uint64_t offset = 0);
  // Bundles open now, in the order they were opened.
  static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();

  ~AssetBundle() override;

  const std::string& path() const { return path_; }
  // False once Unload has run.
  bool isLoaded() const { return archive_ != nullptr; }
  bool Contains(std::string_view name) const;
  // Every entry but the scenes, in archive order.
  std::vector<std::string> GetAllAssetNames() const;
  std::vector<std::string> GetAllScenePaths() const;
  const std::vector<SceneEntry>& scenes() const { return scenes_; }
  bool isStreamedSceneAssetBundle() const { return !scenes_.empty(); }

  // The asset of this name made as `type` ("" or "Object" for whatever it is); none with an error log
  // line when the bundle has no such entry, the entry is of another type or cannot be read.
  std::shared_ptr<Object> LoadAsset(std::string_view name, std::string_view type = {});
  template <class T>
  std::shared_ptr<T> LoadAsset(std::string_view name) {
    return std::dynamic_pointer_cast<T>(LoadAsset(name, AssetTypeName<T>::value));
  }
  // Reads and decodes in the background, makes the asset on the main thread; done on a later frame.
  std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string_view name, std::string_view type = {});

  // Closes the archive. With `unloadAllLoadedObjects` the assets loaded from it are destroyed at once
  // (every Ref to them reads none); without, they stay loaded until nothing uses them.
  void Unload(bool unloadAllLoadedObjects);

  // A scene document of this bundle, read and parsed; none (with an error log line) when it cannot be.
  std::shared_ptr<rapidjson::Document> readScene(const SceneEntry& scene) const;

 private:
  friend class AssetLoadContext;
  struct Loaded {
    std::string typeName;
    std::weak_ptr<Object> object;
  };

  AssetBundle(std::shared_ptr<BundleArchive> archive, std::vector<SceneEntry> scenes);
  static std::shared_ptr<AssetBundle> make(std::shared_ptr<BundleArchive> archive,
                                           std::vector<SceneEntry> scenes);
  static std::vector<SceneEntry> findScenes(const BundleArchive& archive);

  std::string entryFor(std::string_view name) const;
  static std::string cacheKey(const std::string& entry, std::string_view type);
  // The live asset loaded under `key`; forgets one that has gone or was destroyed.
  std::shared_ptr<Object> cached(const std::string& key);
  // The asset of one entry: from the cache, else made from `prefetched` or a fresh read.
  std::shared_ptr<Object> loadEntry(const std::string& entry, std::string_view type,
                                    DecodedEntries& prefetched);
  std::shared_ptr<Object> make(DecodedEntry& decoded, std::string_view type, std::string& typeName,
                               DecodedEntries& prefetched);
  void close();

  std::string path_;
  std::shared_ptr<BundleArchive> archive_;
  std::vector<SceneEntry> scenes_;
  std::map<std::string, Loaded, std::less<>> loaded_;
  std::optional<int> sceneSourceId_;
};

}  // namespace engine
