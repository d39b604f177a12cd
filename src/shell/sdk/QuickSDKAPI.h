#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/luavm/Table.h"
#include "platform/sdks/ChannelRecords.h"
#include "shell/sdk/IThirdPartLogin.h"

namespace shell {

// The channel login-and-payment wrapper: Lua calls it with plain values and tables, and the channel
// SDK's results (engine messages to this object) reach the general handler table given to DoSDKInit
// and the login table given to LoginIn. State is shared by all instances. The session token is never
// written to the log.
class QuickSDKAPI : public engine::Component, public IThirdPartLogin {
 public:
  static constexpr const char* kObjectName = "QuickSDKAPI";

  QuickSDKAPI();

  void Awake() override;
  void Start() override;

  // Calls from Lua.
  void DoSDKInit(luavm::Table eventHander);
  void Init();
  void ReInit();
  void ShowPrivace();
  void LoginIn(luavm::Table hander) override;
  void LoginOut() override;
  void CleanLoginedUser();
  void Clear() override;
  bool IsInitialized() override { return _inited; }
  bool IsLoggedIn() override { return _loginedUser.has_value(); }
  std::optional<std::string> GetUserId() override;
  std::optional<std::string> GetUserName();
  std::optional<std::string> GetCurrentToken() override;
  engine::Sprite* GetUserAvatar(const std::string&) override { return nullptr; }
  int32_t GetLoginType() override;
  void DoPay(luavm::Table parms);
  void DoEnterYunKeFuCenter(luavm::Table parms);
  void DoCallSDKShare(luavm::Table parms);
  void OnCreatRole(luavm::Table parms);
  void OnEnterGame(luavm::Table parms);
  void OnUpdateRoleInfo(luavm::Table parms);
  bool IsFuctionSupport(int32_t type);
  void CallFunction(int32_t type);
  std::string CallFunctionWithResult(int32_t type);
  void EnterUserCenter();
  void EnterBBS();
  void EnterCustomer();
  std::string GetConfigValue(const std::string& key);
  bool IsChannelHasExitDialog();
  void DoExit();
  void DoExitGame();
  void ShowToolbar();
  void HideToolbar();
  void onGetGoodsInfos();
  std::string GetDeviceId();
  int32_t GetChannelType();

  // The channel SDK's results, in the listener's slot order.
  void onInitSuccess();
  void onInitFailed(const std::string& errMsg);
  void onLoginSuccess(const sdks::ChannelUser& user, const std::string& errMsg);
  void onSwitchAccountSuccess(const sdks::ChannelUser& user, const std::string& errMsg);
  void onLoginFailed(const std::string& errMsg);
  void onLogoutSuccess();
  void onSucceed(const std::string& infos);
  void onFailed(const std::string& message);
  void onPaySuccess(const sdks::ChannelPayResult& result);
  void onPayFailed(const sdks::ChannelPayResult& result);
  void onPayCancel(const sdks::ChannelPayResult& result);
  void onExitSuccess();
  void onPrivaceAgree();
  void onPrivaceRefuse();

  // Record builders, key by key (the basic nine role keys, or all seventeen).
  static sdks::ChannelRole ReadRole(const luavm::Table& parms, bool full, const std::string& operation);
  static sdks::ChannelOrder ReadOrder(const luavm::Table& parms, const std::string& operation);
  static sdks::ChannelShare ReadShare(const luavm::Table& parms, const std::string& operation);

  static void showLog(const std::string& title, const std::string& message);

 private:
  void listen();

  static luavm::Table _sdkEventHander;
  static luavm::Table _loginEventHander;
  static std::optional<sdks::ChannelUser> _loginedUser;
  static bool _inited;
};

}  // namespace shell
