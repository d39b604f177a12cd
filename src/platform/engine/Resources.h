#pragma once

#include <functional>

#include "platform/engine/AsyncOperation.h"

namespace engine {

class Resources {
 public:
  // Asks every registered unloader to release the assets nothing references any more. It runs on the next
  // frame and the operation completes then; requests made in the same frame share one operation.
  static AsyncOperationPtr UnloadUnusedAssets();

  // An asset cache registers what it releases when unused assets are unloaded.
  static int addUnusedAssetUnloader(std::function<void()> unloader);
  static void removeUnusedAssetUnloader(int id);

  // Frame loop: runs a pending unload.
  static void update();
  // Forgets a pending unload; registered unloaders stay.
  static void reset();
};

}  // namespace engine
