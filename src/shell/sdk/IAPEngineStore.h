#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "shell/sdk/IAPInterface.h"

namespace shell {

// Purchases through the engine's own purchasing service, which this build does not carry: inert.
class IAPEngineStore : public engine::Component, public IAPInterface {
 public:
  void InitData(luavm::Table, luavm::Table) override {}
  void GetProductInfo(const std::string&, luavm::Table) override {}
  void Buy(const std::string&, int32_t) override {}
  void ConfirmPendingPurchase(const std::string&) override {}
  bool IsInitialized() override { return true; }
  void Clear() override {}
};

}  // namespace shell
