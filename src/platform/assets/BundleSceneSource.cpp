/*
 * Makes the scenes of an open bundle loadable by name through a lookup registered with
 * SceneManager. The lookup returns a builder for a matching scene, and the builder reads the scene
 * document and adopts its root objects into the target. Both hold the bundle weakly and check that
 * it is still loaded, since it can be unloaded between the two steps.
 */
#include "platform/assets/BundleSceneSource.h"

#include "platform/assets/AssetBundle.h"
#include "platform/assets/AssetLoadContext.h"
#include "platform/assets/PrefabReader.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"

namespace engine {
namespace {

void buildScene(AssetBundle& bundle, const AssetBundle::SceneEntry& entry, Scene& scene) {
  std::shared_ptr<const rapidjson::Document> document = bundle.readScene(entry);
  if (!document) return;
  auto roots = document->FindMember("roots");
  if (roots == document->MemberEnd()) return;  // an empty scene
  if (!roots->value.IsArray()) {
    Debug::LogError("{0}: \"roots\" must be an array", entry.entry);
    return;
  }
  DecodedEntries none;
  AssetLoadContext context(bundle, entry.entry, none);
  for (const auto& node : roots->value.GetArray()) {
    // A root that cannot be read is skipped; the others are still adopted, in document order.
    if (auto root = PrefabReader::readObject(node, "GameObject", context)) scene.adoptRoot(std::move(root));
  }
}

}  // namespace

std::optional<int> BundleSceneSource::add(const std::shared_ptr<AssetBundle>& bundle) {
  if (bundle->scenes().empty()) return std::nullopt;
  // A strong pointer here would keep the bundle alive for as long as the source stays registered.
  std::weak_ptr<AssetBundle> weak = bundle;
  return SceneManager::addSceneSource(
      [weak](const std::string& name) -> std::optional<SceneManager::SceneBuilder> {
        auto bundle = weak.lock();
        if (!bundle || !bundle->isLoaded()) return std::nullopt;
        for (const auto& scene : bundle->scenes()) {
          if (scene.name != name) continue;
          // The scene entry is captured by copy, so the builder does not point into the bundle's
          // list.
          return [weak, scene](Scene& target) {
            auto opened = weak.lock();
            if (!opened || !opened->isLoaded()) {
              Debug::LogError("AssetBundle: the bundle of scene {0} was unloaded before the scene was built",
                              scene.name);
              return;
            }
            buildScene(*opened, scene, target);
          };
        }
        return std::nullopt;
      });
}

void BundleSceneSource::remove(std::optional<int> id) {
  if (id) SceneManager::removeSceneSource(*id);
}

}  // namespace engine
