#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Debug.h"
#include "shell/sdk/IAPInterface.h"

namespace shell {

// Purchases through the platform's own store, which this build does not carry: it answers and never
// completes a purchase.
class IAPGooglePlay : public engine::Component, public IAPInterface {
 public:
  void InitData(luavm::Table, luavm::Table) override {}
  void GetProductInfo(const std::string&, luavm::Table) override {}
  void Buy(const std::string& sku, int32_t) override { engine::Debug::Log("[IAPGooglePlay] buy {0}", sku); }
  void ConfirmPendingPurchase(const std::string&) override {}
  bool IsInitialized() override { return true; }
  void Clear() override {}
};

}  // namespace shell
