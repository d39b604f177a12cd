#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "shell/sdk/IAPInterface.h"

namespace shell {

// A simulated store for testing content: ready at once, and every purchase succeeds before Buy returns
// with an empty JSON receipt and the transaction id "transactionID".
class IAPDebug : public engine::Component, public IAPInterface {
 public:
  void InitData(luavm::Table eventHander, luavm::Table productCfg) override;
  // outInfo.localPrice = "¥" .. outInfo.debug_price; outInfo.isValid = true.
  void GetProductInfo(const std::string& sku, luavm::Table outInfo) override;
  void Buy(const std::string& sku, int32_t productID) override;
  void ConfirmPendingPurchase(const std::string&) override {}
  bool IsInitialized() override { return true; }
  void Clear() override { _eventHander = {}; }

  // The SKUs of the last product configuration.
  const std::vector<std::string>& skus() const { return skus_; }

 private:
  luavm::Table _eventHander;
  std::vector<std::string> skus_;
};

}  // namespace shell
