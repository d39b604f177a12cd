#pragma once

#include <memory>
#include <optional>

namespace engine {

class AssetBundle;

// Offers an opened bundle's scenes to the SceneManager: a scene the bundle holds can be loaded by name
// while the bundle is open; its root objects are read from the scene document when the scene is built.
class BundleSceneSource {
 public:
  // Registers the bundle's scenes; the id for remove(). A bundle without scenes registers nothing.
  static std::optional<int> add(const std::shared_ptr<AssetBundle>& bundle);
  static void remove(std::optional<int> id);
};

}  // namespace engine
