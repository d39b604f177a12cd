#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Object.h"

namespace engine {

class Resources {
 public:
  // Asks every registered unloader to release the assets nothing references any more. It runs on the next
  // frame and the operation completes then; requests made in the same frame share one operation.
  static AsyncOperationPtr UnloadUnusedAssets();

  // An asset cache registers what it releases when unused assets are unloaded.
  static int addUnusedAssetUnloader(std::function<void()> unloader);
  static void removeUnusedAssetUnloader(int id);

  // A holder of objects that owns no std::shared_ptr to them (a script environment) registers what it
  // still refers to: before the unloaders run, it adds those objects to `keep`, which holds them until
  // the unloaders are done, so an asset it refers to counts as used.
  using Keeper = std::function<void(std::vector<std::shared_ptr<Object>>& keep)>;
  static int addUnusedAssetKeeper(Keeper keeper);
  static void removeUnusedAssetKeeper(int id);

  // Frame loop: runs a pending unload.
  static void update();
  // Forgets a pending unload; registered unloaders and keepers stay.
  static void reset();
};

}  // namespace engine
