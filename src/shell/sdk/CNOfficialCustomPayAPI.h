#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Debug.h"
#include "platform/luavm/Function.h"
#include "shell/sdk/ISDKBase.h"

namespace shell {

// Direct payment through two mobile wallets, which this build does not carry: it logs what it was given
// and never completes a payment.
class CNOfficialCustomPayAPI : public engine::Component, public ISDKBase {
 public:
  using Callback = luavm::Function<void(std::string)>;

  void AliPay(const std::string& orderInfo, Callback) {
    engine::Debug::Log("[CNOfficialCustomPayAPI] AliPay : " + orderInfo);
  }
  void OnAliPayPurchaseResult(const std::string& result) {
    engine::Debug::Log("[CNOfficialCustomPayAPI] OnAliPayPurchaseResult : " + result);
  }
  void OnWechatPurchaseResult(const std::string& result) {
    engine::Debug::Log("[CNOfficialCustomPayAPI] OnWechatPurchaseResult : " + result);
  }
  void WeixinReg(const std::string&) {}
  void WeixinRegAgain() {}
  void WeixinPay(const std::string&, const std::string&, const std::string&, const std::string&, const std::string&,
                 const std::string&, const std::string&, Callback) {}
  bool IsInitialized() override { return true; }
  void Clear() override {}
};

}  // namespace shell
