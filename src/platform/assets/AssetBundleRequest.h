#pragma once

#include <memory>

#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Object.h"

namespace engine {

// An asynchronous asset load: done on a later frame with the asset, or with none.
class AssetBundleRequest : public AsyncOperation {
 public:
  const std::shared_ptr<Object>& asset() const { return asset_; }
  template <class T>
  std::shared_ptr<T> assetAs() const {
    return std::dynamic_pointer_cast<T>(asset_);
  }

 private:
  friend class AssetBundle;
  void finish(std::shared_ptr<Object> asset) {
    asset_ = std::move(asset);
    complete();
  }

  std::shared_ptr<Object> asset_;
};

}  // namespace engine
