#include "platform/assets/AssetCache.h"

#include <unordered_map>
#include <vector>

#include "platform/engine/Resources.h"

namespace engine {
namespace {

// Never destroyed: assets still loaded at exit are not torn down after the engine state they touch.
std::unordered_map<const Object*, std::shared_ptr<Object>>& assets() {
  static auto* all = new std::unordered_map<const Object*, std::shared_ptr<Object>>;
  return *all;
}

}  // namespace

void AssetCache::add(std::shared_ptr<Object> asset) {
  if (!asset) return;
  // Unloading unused assets (Resources::UnloadUnusedAssets) releases what only this cache holds.
  static const int unloader = Resources::addUnusedAssetUnloader([] { releaseUnused(); });
  (void)unloader;
  const Object* key = asset.get();
  assets().emplace(key, std::move(asset));
}

bool AssetCache::contains(const Object* asset) { return assets().contains(asset); }

size_t AssetCache::count() { return assets().size(); }

size_t AssetCache::releaseUnused() {
  size_t released = 0;
  for (;;) {
    std::vector<std::shared_ptr<Object>> unused;
    for (auto it = assets().begin(); it != assets().end();) {
      if (it->second.use_count() == 1) {
        unused.push_back(std::move(it->second));
        it = assets().erase(it);
      } else {
        ++it;
      }
    }
    if (unused.empty()) return released;
    released += unused.size();
    unused.clear();  // destroys them here, outside the walk over the map
  }
}

void AssetCache::remove(const Object* asset) {
  auto it = assets().find(asset);
  if (it == assets().end()) return;
  auto keep = std::move(it->second);
  assets().erase(it);
}

}  // namespace engine
