/*
 * Handles sign-in and sign-out for one account type. Results go to the Lua handler through a
 * single method, and sign-out drops the identity both in memory and in the preferences.
 */
#include "shell/sdk/AppleSignAPI.h"

#include "shell/core/GamePrefs.h"
#include "shell/sdk/SDKCodes.h"
#include "shell/sdk/SignInResult.h"

namespace shell {

std::optional<std::string> AppleSignAPI::_idToken;
std::optional<std::string> AppleSignAPI::_userID;

void AppleSignAPI::LoginIn(luavm::Table hander) {
  // Stored before the result is reported, because _OnLoginResult reads this member.
  _singinhander = std::move(hander);
  if (!_isCurrentPlatformSupported) _OnLoginResult(false, kUnsupported);
}

void AppleSignAPI::LoginOut() {
  _idToken.reset();
  _userID.reset();
  GamePrefs::SetString(AppleSignCacheIDTokenKey, "");
  GamePrefs::SetString(AppleSignCacheUserIDKey, "");
  GamePrefs::Save();
}

int32_t AppleSignAPI::GetLoginType() { return code(LoginType::Apple); }

void AppleSignAPI::_OnLoginResult(bool success, const std::string& msg) {
  // Both getters fall back to an empty string, so the dereferences always find a value.
  deliverSignInResult(_singinhander, "AppleSignAPI", success, msg, *GetUserId(), *GetCurrentToken());
}

}  // namespace shell
