#include "platform/assets/AssetBundle.h"

#include <algorithm>

#include "platform/assets/AssetCache.h"
#include "platform/assets/AssetLoadContext.h"
#include "platform/assets/AssetPath.h"
#include "platform/assets/AssetWorker.h"
#include "platform/assets/AudioClip.h"
#include "platform/assets/BundleArchive.h"
#include "platform/assets/BundleSceneSource.h"
#include "platform/assets/Font.h"
#include "platform/assets/Sprite.h"
#include "platform/assets/TextAsset.h"
#include "platform/assets/Texture2D.h"
#include "platform/engine/Debug.h"
#include "platform/engine/MainThread.h"

namespace engine {
namespace {

// Never destroyed: bundles held by other process-wide objects close during exit, in no fixed order
// relative to this list.
std::vector<AssetBundle*>& openBundles() {
  // The list holds raw pointers and keeps no bundle alive: the constructor adds a bundle and
  // close() takes it out.
  static auto* bundles = new std::vector<AssetBundle*>;
  return *bundles;
}

// Entries being made right now, innermost last: a document that references itself, directly or not,
// is refused instead of recursing for ever.
std::vector<std::string>& entriesInProgress() {
  static std::vector<std::string> inProgress;
  return inProgress;
}

// An empty result means the kind alone does not settle the type: a document names its own type
// inside, so loadEntry() leaves that check to make().
const char* naturalTypeOf(EntryKind kind) {
  switch (kind) {
    case EntryKind::Image:
      return Texture2D::kTypeName;
    case EntryKind::Audio:
      return AudioClip::kTypeName;
    case EntryKind::Text:
      return TextAsset::kTypeName;
    case EntryKind::Font:
      return Font::kTypeName;
    case EntryKind::Scene:
    case EntryKind::Document:
      break;
  }
  return "";
}

bool wantsSprite(EntryKind kind, std::string_view type) {
  return kind == EntryKind::Image && type == Sprite::kTypeName;
}

}  // namespace

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path, uint64_t offset,
                                                       std::string* error) {
  std::string reason;
  auto archive = BundleArchive::open(path, offset, &reason);
  if (!archive) {
    Debug::LogWarning("AssetBundle.LoadFromFile: {0}", reason);
    if (error) *error = reason;
    return nullptr;
  }
  // Finding scenes needs only the archive, so the asynchronous version can do it on the worker
  // before any bundle exists.
  auto scenes = findScenes(*archive);
  return make(std::move(archive), std::move(scenes));
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path,
                                                                         uint64_t offset) {
  auto request = std::make_shared<AssetBundleCreateRequest>();
  AssetWorker::run([path, offset, request]() mutable {
    std::string reason;
    auto archive = BundleArchive::open(path, offset, &reason);
    std::vector<SceneEntry> scenes;
    if (archive) scenes = findScenes(*archive);
    // Everything moves into the main-thread step: no engine object is released on this thread.
    return [request = std::move(request), archive = std::move(archive), scenes = std::move(scenes),
            reason = std::move(reason)]() mutable {
      if (!archive) {
        Debug::LogWarning("AssetBundle.LoadFromFileAsync: {0}", reason);
        request->finish(nullptr, std::move(reason));
        return;
      }
      request->finish(make(std::move(archive), std::move(scenes)), "");
    };
  });
  return request;
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
  std::vector<std::shared_ptr<AssetBundle>> out;
  // shared_from_this() needs a bundle that a shared_ptr already owns, which holds once make() has
  // wrapped it.
  for (AssetBundle* bundle : openBundles())
    out.push_back(std::static_pointer_cast<AssetBundle>(bundle->shared_from_this()));
  return out;
}

std::shared_ptr<AssetBundle> AssetBundle::make(std::shared_ptr<BundleArchive> archive,
                                               std::vector<SceneEntry> scenes) {
  auto bundle = std::shared_ptr<AssetBundle>(new AssetBundle(std::move(archive), std::move(scenes)));
  // Registration cannot move into the constructor, because no shared_ptr to the bundle exists
  // there yet.
  bundle->sceneSourceId_ = BundleSceneSource::add(bundle);
  return bundle;
}

// The name and path are read before the archive pointer is moved away. Members initialise in
// declaration order, so path_ has to be declared ahead of archive_.
AssetBundle::AssetBundle(std::shared_ptr<BundleArchive> archive, std::vector<SceneEntry> scenes)
    : Object(AssetPath::stem(archive->path())),
      path_(archive->path()),
      archive_(std::move(archive)),
      scenes_(std::move(scenes)) {
  openBundles().push_back(this);
}

// Loaded objects are left alone here: destroying a bundle does not destroy its assets, only
// Unload(true) does.
AssetBundle::~AssetBundle() { close(); }

std::vector<AssetBundle::SceneEntry> AssetBundle::findScenes(const BundleArchive& archive) {
  std::vector<SceneEntry> scenes;
  for (const auto& name : archive.names()) {
    if (AssetPath::kindOf(name) != EntryKind::Scene) continue;
    DecodedEntry decoded = EntryDecoder::decode(archive, name);
    if (!decoded.ok()) {
      Debug::LogError("AssetBundle: scene {0} in {1} cannot be read: {2}", name, archive.path(),
                      decoded.error);
      // One unreadable scene is left out and the rest of the bundle stays usable.
      continue;
    }
    const auto& document = *decoded.document;
    // The scene's name is the document's "name" when that is a string, otherwise the stem of the
    // entry name.
    auto it = document.FindMember("name");
    std::string sceneName = it != document.MemberEnd() && it->value.IsString()
                                ? std::string(it->value.GetString(), it->value.GetStringLength())
                                : AssetPath::stem(name);
    scenes.push_back({std::move(sceneName), name});
  }
  return scenes;
}

// Tries the lower() form of the name first and the entryName() form only when the archive lacks
// it. If neither exists the first form comes back, so callers still have to check contains().
std::string AssetBundle::entryFor(std::string_view name) const {
  std::string entry = AssetPath::lower(name);
  if (archive_ && !archive_->contains(entry)) {
    std::string rooted = AssetPath::entryName(name);
    if (archive_->contains(rooted)) return rooted;
  }
  return entry;
}

bool AssetBundle::Contains(std::string_view name) const {
  return archive_ && archive_->contains(entryFor(name));
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  if (!archive_) return names;
  for (const auto& name : archive_->names()) {
    if (AssetPath::kindOf(name) != EntryKind::Scene) names.push_back(name);
  }
  return names;
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const {
  std::vector<std::string> paths;
  // close() keeps scenes_, so the scene paths are still reported after Unload(), while
  // GetAllAssetNames() is then empty.
  for (const auto& scene : scenes_) paths.push_back(scene.entry);
  return paths;
}

// For example, "ui/icon.png" is cached as "ui/icon.png#sprite" when asked for as a Sprite, and as
// "ui/icon.png" when asked for as a texture.
std::string AssetBundle::cacheKey(const std::string& entry, std::string_view type) {
  // A PNG asked for as a Sprite is a second asset beside the PNG's texture.
  return wantsSprite(AssetPath::kindOf(entry), type) ? entry + "#sprite" : entry;
}

std::shared_ptr<Object> AssetBundle::cached(const std::string& key) {
  auto it = loaded_.find(key);
  if (it == loaded_.end()) return nullptr;
  // An object that was released, or destroyed while somebody still holds it, counts as missing.
  // Its record is dropped so that the next load makes a new one.
  auto object = it->second.object.lock();
  if (object && !object->destroyed()) return object;
  loaded_.erase(it);
  return nullptr;
}

std::shared_ptr<Object> AssetBundle::LoadAsset(std::string_view name, std::string_view type) {
  // Nothing is prefetched, so the entry is decoded during this call if it is not cached.
  DecodedEntries none;
  return loadEntry(entryFor(name), type, none);
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string_view name,
                                                                std::string_view type) {
  auto request = std::make_shared<AssetBundleRequest>();
  std::string entry = entryFor(name);
  std::weak_ptr<AssetBundle> weakSelf = std::static_pointer_cast<AssetBundle>(shared_from_this());
  auto finishOnMainThread = [request, weakSelf, entry, type = std::string(type)](DecodedEntries decoded) {
    auto bundle = weakSelf.lock();
    if (!bundle || !bundle->archive_) {
      Debug::LogError("AssetBundle.LoadAssetAsync: the bundle was unloaded before {0} was loaded", entry);
      request->finish(nullptr);
      return;
    }
    request->finish(bundle->loadEntry(entry, type, decoded));
  };
  // Unknown names, cached assets and bad types need no reading: they are answered on the next frame.
  if (!archive_ || !archive_->contains(entry) || cached(cacheKey(entry, type))) {
    MainThread::post([finishOnMainThread] { finishOnMainThread({}); });
    return request;
  }
  AssetWorker::run([archive = archive_, entry, finishOnMainThread]() mutable {
    DecodedEntries decoded = EntryDecoder::decodeWithReferences(*archive, entry);
    archive.reset();
    return [finish = std::move(finishOnMainThread), decoded = std::move(decoded)]() mutable {
      finish(std::move(decoded));
    };
  });
  return request;
}

std::shared_ptr<Object> AssetBundle::loadEntry(const std::string& entry, std::string_view type,
                                               DecodedEntries& prefetched) {
  if (!archive_) {
    Debug::LogError("AssetBundle.LoadAsset: bundle {0} is unloaded; cannot load {1}", name(), entry);
    return nullptr;
  }
  if (!archive_->contains(entry)) {
    Debug::LogError("AssetBundle.LoadAsset: bundle {0} has no asset {1}", name(), entry);
    return nullptr;
  }
  if (!AssetTypes::has(type) && !type.empty()) {
    Debug::LogError("AssetBundle.LoadAsset: unknown asset type {0} asked for {1}", std::string(type), entry);
    return nullptr;
  }
  EntryKind kind = AssetPath::kindOf(entry);
  if (kind == EntryKind::Scene) {
    Debug::LogError("AssetBundle.LoadAsset: {0} is a scene; scenes load through the SceneManager", entry);
    return nullptr;
  }
  std::string key = cacheKey(entry, type);
  if (auto object = cached(key)) {
    // The key does not hold the requested type, apart from the sprite suffix, so a cached object
    // still has to be checked against it.
    const std::string& typeName = loaded_[key].typeName;
    if (AssetTypes::isA(typeName, type)) return object;
    Debug::LogError("AssetBundle.LoadAsset: {0} is of type {1}, not {2}", entry, typeName, std::string(type));
    return nullptr;
  }
  const char* natural = naturalTypeOf(kind);
  // Refuses a wrong type before any decoding. Sprites are exempt because an image's natural type
  // is the texture.
  if (*natural && !wantsSprite(kind, type) && !AssetTypes::isA(natural, type)) {
    Debug::LogError("AssetBundle.LoadAsset: {0} is of type {1}, not {2}", entry, natural, std::string(type));
    return nullptr;
  }

  auto& inProgress = entriesInProgress();
  // The instance id keeps equal entry names in two bundles apart, as in "7:ui/icon.png". The
  // sprite suffix matters too: a sprite loads its texture from the same entry, which would
  // otherwise look like a self-reference.
  std::string progressKey = std::to_string(instanceId()) + ":" + key;
  if (std::find(inProgress.begin(), inProgress.end(), progressKey) != inProgress.end()) {
    Debug::LogError("AssetBundle.LoadAsset: {0} references itself", entry);
    return nullptr;
  }
  inProgress.push_back(progressKey);
  // Pops on every way out, early returns and exceptions included. Nested loads have popped their
  // own keys by then, so the last element is this one.
  struct PopOnExit {
    std::vector<std::string>& stack;
    ~PopOnExit() { stack.pop_back(); }
  } pop{inProgress};

  std::shared_ptr<Object> object;
  std::string typeName;
  if (wantsSprite(kind, type)) {
    // Going back through loadEntry() lets the sprite share the cached texture, and lets the nested
    // call use any prefetched image.
    auto texture = std::dynamic_pointer_cast<Texture2D>(loadEntry(entry, Texture2D::kTypeName, prefetched));
    if (!texture) return nullptr;
    // The sprite covers the whole image: a 64 by 32 texture gives the rectangle 0, 0, 64, 32.
    Sprite::Rect whole{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    object = std::make_shared<Sprite>(AssetPath::stem(entry), texture, whole, glm::vec2(0.5f, 0.5f));
    typeName = Sprite::kTypeName;
  } else {
    // Extracting takes the decoded entry out of the set, since make() moves data from it and it
    // can serve only once. An entry that was not prefetched is decoded now.
    auto node = prefetched.extract(entry);
    DecodedEntry decoded = node ? std::move(node.mapped()) : EntryDecoder::decode(*archive_, entry);
    if (!decoded.ok()) {
      Debug::LogError("AssetBundle.LoadAsset: cannot read {0} in bundle {1}: {2}", entry, name(),
                      decoded.error);
      return nullptr;
    }
    object = make(decoded, type, typeName, prefetched);
  }
  if (!object) return nullptr;
  // The cache has to receive the object because loaded_ keeps only a weak reference; without
  // another owner it would be gone when the caller let go.
  AssetCache::add(object);
  loaded_[key] = Loaded{typeName, object};
  return object;
}

std::shared_ptr<Object> AssetBundle::make(DecodedEntry& decoded, std::string_view type, std::string& typeName,
                                          DecodedEntries& prefetched) {
  std::string assetName = AssetPath::stem(decoded.name);
  switch (decoded.kind) {
    case EntryKind::Image:
      typeName = Texture2D::kTypeName;
      return std::make_shared<Texture2D>(assetName, std::move(*decoded.image));
    case EntryKind::Audio:
      typeName = AudioClip::kTypeName;
      return std::make_shared<AudioClip>(assetName, *decoded.audio,
                                         std::make_shared<const std::string>(std::move(decoded.bytes)));
    case EntryKind::Text:
      typeName = TextAsset::kTypeName;
      return std::make_shared<TextAsset>(assetName, std::move(decoded.bytes));
    case EntryKind::Font:
      typeName = Font::kTypeName;
      return std::make_shared<Font>(assetName, std::make_shared<const std::string>(std::move(decoded.bytes)));
    case EntryKind::Scene:
      return nullptr;
    case EntryKind::Document:
      break;
  }
  const auto& document = *decoded.document;
  typeName.assign(document["type"].GetString(), document["type"].GetStringLength());
  const AssetTypes::Factory* factory = AssetTypes::factory(typeName);
  if (!factory) {
    Debug::LogError("AssetBundle.LoadAsset: {0} has the unknown type {1}", decoded.name, typeName);
    return nullptr;
  }
  if (!AssetTypes::isA(typeName, type)) {
    Debug::LogError("AssetBundle.LoadAsset: {0} is of type {1}, not {2}", decoded.name, typeName,
                    std::string(type));
    return nullptr;
  }
  AssetLoadContext context(*this, decoded.name, prefetched);
  return (*factory)(document, context);
}

std::shared_ptr<rapidjson::Document> AssetBundle::readScene(const SceneEntry& scene) const {
  if (!archive_) {
    Debug::LogError("AssetBundle: bundle {0} is unloaded; cannot read scene {1}", name(), scene.name);
    return nullptr;
  }
  // The document is decoded anew at each call; the one findScenes() read is not kept.
  DecodedEntry decoded = EntryDecoder::decode(*archive_, scene.entry);
  if (!decoded.ok()) {
    Debug::LogError("AssetBundle: scene {0} in bundle {1} cannot be read: {2}", scene.name, name(),
                    decoded.error);
    return nullptr;
  }
  return decoded.document;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  // A second call does nothing, so after Unload(false) a later Unload(true) no longer destroys the
  // objects.
  if (!archive_) return;
  close();
  if (unloadAllLoadedObjects) {
    for (auto& [key, loaded] : loaded_) {
      // The local shared_ptr keeps the object alive after the cache drops it, so the pointer given
      // to DestroyImmediate() is still valid.
      auto object = loaded.object.lock();
      if (!object) continue;
      AssetCache::remove(object.get());
      Object::DestroyImmediate(object.get());
    }
  }
  // With false, objects live on with their other owners, but this bundle forgets them.
  loaded_.clear();
}

// Runs from both Unload() and the destructor, so it can run twice; the second time the list has
// nothing to erase. A worker still reading keeps its own share of the archive.
void AssetBundle::close() {
  archive_.reset();
  BundleSceneSource::remove(sceneSourceId_);
  sceneSourceId_.reset();
  auto& bundles = openBundles();
  bundles.erase(std::remove(bundles.begin(), bundles.end(), this), bundles.end());
}

}  // namespace engine
