#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "shell/sdk/IAPInterface.h"

namespace shell {

// The web-shop purchase wrapper that GameSDK.UseXSollaBilling installs. This build has no web shop behind
// it: every member answers and nothing more happens.
class IAPXsolla : public engine::Component, public IAPInterface {
 public:
  static void SetCurrencySymbol(const std::string&, const std::string&) {}
  static void SetToken(const std::string&) {}
  static void SetContryCodeAndLanuguageCode(const std::string&, const std::string&) {}

  void InitData(luavm::Table, luavm::Table) override {}
  void GetProductInfo(const std::string&, luavm::Table) override {}
  void Buy(const std::string&, int32_t) override {}
  void ConfirmPendingPurchase(const std::string&) override {}
  bool IsInitialized() override { return true; }
  void Clear() override {}
};

}  // namespace shell
