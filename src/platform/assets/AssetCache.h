#pragma once

#include <cstddef>
#include <memory>

#include "platform/engine/Object.h"

namespace engine {

// Owner of every asset loaded from a bundle. An asset stays here while anything else holds a
// std::shared_ptr to it (a component, another asset, a request, a caller); releaseUnused drops the ones
// only this cache holds, and with them what they alone kept alive. Bundles unloaded without their
// objects leave those objects here. Main thread only.
class AssetCache {
 public:
  static void add(std::shared_ptr<Object> asset);
  static bool contains(const Object* asset);
  static size_t count();
  // Releases every asset that nothing outside the cache holds, repeating until none is left to release
  // (an asset released may have been the last holder of another). Returns how many were released.
  static size_t releaseUnused();
  // Takes one asset out of the cache; it lives on while others hold it.
  static void remove(const Object* asset);
};

}  // namespace engine
