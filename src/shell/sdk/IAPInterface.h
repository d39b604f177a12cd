#pragma once

#include <cstdint>
#include <string>

#include "platform/luavm/Table.h"
#include "shell/sdk/ISDKBase.h"

namespace shell {

// A store-purchase wrapper. Its handler table receives "OnInitSuccess"() and
// "OnProcessPurchase"(sku, receipt, transaction id).
class IAPInterface : public ISDKBase {
 public:
  virtual void InitData(luavm::Table hander, luavm::Table productCfg) = 0;
  virtual void GetProductInfo(const std::string& sku, luavm::Table outInfo) = 0;
  virtual void Buy(const std::string& sku, int32_t productID) = 0;
  virtual void ConfirmPendingPurchase(const std::string& sku) = 0;
};

}  // namespace shell
