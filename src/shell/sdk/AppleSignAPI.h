#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "shell/sdk/IThirdPartLogin.h"

namespace shell {

// Sign in with the phone maker's account. This build has no such sign-in on any platform, so a sign-in
// fails at once with "UNSUPPORT PLATFORM"; signing out clears the cached identity in the preferences.
class AppleSignAPI : public engine::Component, public IThirdPartLogin {
 public:
  // The state kept across runs, as a new process has it (the process-state registry calls it).
  static void reset();
  static constexpr const char* AppleSignCacheIDTokenKey = "AppleLoginCache_IDToken";
  static constexpr const char* AppleSignCacheUserIDKey = "AppleLoginCache_UserID";
  static constexpr const char* kUnsupported = "UNSUPPORT PLATFORM";

  std::optional<std::string> GetCurrentToken() override { return _idToken.value_or(""); }
  std::optional<std::string> GetUserId() override { return _userID.value_or(""); }
  bool IsLoggedIn() override { return _idToken && !_idToken->empty(); }
  void LoginIn(luavm::Table hander) override;
  void LoginOut() override;
  engine::Sprite* GetUserAvatar(const std::string&) override { return nullptr; }
  int32_t GetLoginType() override;
  bool IsInitialized() override { return true; }
  void Clear() override { _singinhander = {}; }

  void _OnLoginResult(bool success, const std::string& msg);

  static std::optional<std::string> _idToken;
  static std::optional<std::string> _userID;

 private:
  bool _isCurrentPlatformSupported = false;
  luavm::Table _singinhander;
};

}  // namespace shell
