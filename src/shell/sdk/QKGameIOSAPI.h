/*
 * Offers the calls, state questions and result receivers of a login and payment wrapper with
 * nothing behind them, so callers can use it without effect and are told that nobody is logged in.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "shell/sdk/IThirdPartLogin.h"
#include "shell/sdk/SDKCodes.h"

namespace shell {

// The channel SDK's iOS wrapper. This build runs the Android channel only: every member is inert.
class QKGameIOSAPI : public engine::Component, public IThirdPartLogin {
 public:
  // The handler table is not kept, so neither success nor failure is ever reported to it.
  void DoQKSDKInit(luavm::Table) {}
  void DoQKLogin() {}
  void DoQKGuestLogin() {}
  void DoQKUserCenter() {}
  void DoQKLogout() {}
  void DoQKUserID() {}
  void DoQKUserToken() {}
  void DoQKUserName() {}
  void DoQKRestoreNonConsumptionProducts() {}
  void DoQKCloseAccountLogin() {}
  void DoQKPay(const std::string&, const std::string&, float, const std::string&, const std::string&, const std::string&) {}
  void DoQKUpdateRole(const std::string&, const std::string&, const std::string&, const std::string&, const std::string&,
                      const std::string&, const std::string&) {}

  // Stays false for good, so code that waits for this wrapper to become ready would never go on.
  bool IsInitialized() override { return false; }
  bool IsLoggedIn() override { return false; }
  // Answers nullopt where GoogleSignAPI answers an empty text; callers must test before they
  // dereference.
  std::optional<std::string> GetCurrentToken() override { return std::nullopt; }
  std::optional<std::string> GetUserId() override { return std::nullopt; }
  std::optional<std::string> GetUserName() { return std::nullopt; }
  engine::Sprite* GetUserAvatar(const std::string&) override { return nullptr; }
  int32_t GetLoginType() override { return code(LoginType::QKGameIOS); }
  // Drops the handler as well: a caller waiting for a login result gets none.
  void LoginIn(luavm::Table) override {}
  void LoginOut() override {}
  // There is no state to drop, as no member stores anything.
  void Clear() override {}

  // Result receivers of the iOS SDK.
  void onInitSuccess(const std::string&) {}
  void onInitFailed(const std::string&) {}
  void onLoginSuccess(const std::string&) {}
  void onLoginFailed(const std::string&) {}
  void onLogoutSuccess(const std::string&) {}
  void onPaySuccess(const std::string&) {}
  void onPayFailed(const std::string&) {}
  void onPayCancel(const std::string&) {}
  void onRestoreSuccess(const std::string&) {}
};

}  // namespace shell
