#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/luavm/Table.h"
#include "platform/sdks/ChannelListener.h"
#include "shell/sdk/IThirdPartLogin.h"
#include "shell/sdk/LuaRecordReader.h"

namespace shell {

// The channel login-and-payment wrapper: Lua calls it with plain values and tables, and the channel
// SDK's results (engine messages to this object) reach the general handler table given to DoSDKInit
// and the login table given to LoginIn. State is shared by all instances. The session token is never
// written to the log.
class QuickSDKAPI : public sdks::ChannelListener, public IThirdPartLogin {
 public:
  // The state kept across runs, as a new process has it (the process-state registry calls it).
  static void reset();
  static constexpr const char* kObjectName = "QuickSDKAPI";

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
  void onInitSuccess() override;
  void onInitFailed(const std::string& errMsg) override;
  void onLoginSuccess(const sdks::ChannelUser& user, const std::string& errMsg) override;
  void onSwitchAccountSuccess(const sdks::ChannelUser& user, const std::string& errMsg) override;
  void onLoginFailed(const std::string& errMsg) override;
  void onLogoutSuccess() override;
  void onSucceed(const std::string& infos) override;
  void onFailed(const std::string& message) override;
  void onPaySuccess(const sdks::ChannelPayResult& result) override;
  void onPayFailed(const sdks::ChannelPayResult& result) override;
  void onPayCancel(const sdks::ChannelPayResult& result) override;
  void onExitSuccess() override;
  void onPrivaceAgree() override;
  void onPrivaceRefuse() override;

  // Record builders, key by key (the basic nine role keys, or all seventeen).
  static sdks::ChannelRole ReadRole(const LuaRecordReader& in, bool full);
  static sdks::ChannelOrder ReadOrder(const LuaRecordReader& in);
  static sdks::ChannelShare ReadShare(const LuaRecordReader& in);

  static void showLog(const std::string& title, const std::string& message);

 private:
  static luavm::Table _sdkEventHander;
  static luavm::Table _loginEventHander;
  static std::optional<sdks::ChannelUser> _loginedUser;
  static bool _inited;
};

}  // namespace shell
