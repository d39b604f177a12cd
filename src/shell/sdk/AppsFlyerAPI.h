#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "shell/sdk/ITrackableSDK.h"

namespace shell {

// Receives analytics events for an attribution service this build does not carry: inert.
class AppsFlyerAPI : public engine::Component, public ITrackableSDK {
 public:
  void OnEvent(const std::string&, const std::string&, luavm::Table) override {}
  bool IsInitialized() override { return true; }
  void Clear() override {}
  // Attribution results of the service.
  void onConversionDataSuccess(const std::string&) {}
  void onConversionDataFail(const std::string&) {}
  void onAppOpenAttribution(const std::string&) {}
  void onAppOpenAttributionFailure(const std::string&) {}
};

}  // namespace shell
