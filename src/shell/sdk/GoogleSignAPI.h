#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "shell/sdk/IThirdPartLogin.h"
#include "shell/sdk/SDKCodes.h"
#include "shell/sdk/SignInResult.h"

namespace shell {

// Sign in with a search-company account; this build carries no such sign-in, so LoginIn does nothing.
class GoogleSignAPI : public engine::Component, public IThirdPartLogin {
 public:
  // The state kept across runs, as a new process has it (the process-state registry calls it).
  static void reset() {
    _idToken.reset();
    _userID.reset();
  }
  std::optional<std::string> GetCurrentToken() override { return _idToken.value_or(""); }
  std::optional<std::string> GetUserId() override { return _userID.value_or(""); }
  bool IsLoggedIn() override { return _idToken && !_idToken->empty(); }
  void LoginIn(luavm::Table) override {}
  void LoginOut() override {}
  engine::Sprite* GetUserAvatar(const std::string&) override { return nullptr; }
  int32_t GetLoginType() override { return code(LoginType::Google); }
  bool IsInitialized() override { return true; }
  void Clear() override { _singinhander = {}; }

  void _OnLoginResult(bool success, const std::string& msg) {
    deliverSignInResult(_singinhander, "GoogleSignAPI", success, msg, *GetUserId(), *GetCurrentToken());
  }

  static inline std::optional<std::string> _idToken;
  static inline std::optional<std::string> _userID;

 private:
  luavm::Table _singinhander;
};

}  // namespace shell
