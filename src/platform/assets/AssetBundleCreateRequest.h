#pragma once

#include <memory>
#include <string>

#include "platform/engine/AsyncOperation.h"

namespace engine {

class AssetBundle;

// An asynchronous bundle open: done on a later frame with the bundle, or with none and the reason.
class AssetBundleCreateRequest : public AsyncOperation {
 public:
  const std::shared_ptr<AssetBundle>& assetBundle() const { return assetBundle_; }
  const std::string& error() const { return error_; }

 private:
  friend class AssetBundle;
  void finish(std::shared_ptr<AssetBundle> bundle, std::string error) {
    assetBundle_ = std::move(bundle);
    error_ = std::move(error);
    complete();
  }

  std::shared_ptr<AssetBundle> assetBundle_;
  std::string error_;
};

}  // namespace engine
