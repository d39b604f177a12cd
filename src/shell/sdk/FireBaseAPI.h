#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "shell/sdk/ITrackableSDK.h"

namespace shell {

// Receives analytics events for an analytics service this build does not carry: inert.
class FireBaseAPI : public engine::Component, public ITrackableSDK {
 public:
  void OnEvent(const std::string&, const std::string&, luavm::Table) override {}
  bool IsInitialized() override { return true; }
  void Clear() override {}
};

}  // namespace shell
