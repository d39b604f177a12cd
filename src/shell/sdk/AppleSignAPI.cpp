/*
 * Answers each sign-in with a failure through the handler table, since the support flag starts
 * false and nothing here raises it, and wipes the cached identity on sign-out.
 */
#include "shell/sdk/AppleSignAPI.h"

#include "platform/engine/ProcessState.h"
#include "shell/core/GamePrefs.h"
#include "shell/sdk/SDKCodes.h"
#include "shell/sdk/SignInResult.h"

namespace shell {

std::optional<std::string> AppleSignAPI::_idToken;
std::optional<std::string> AppleSignAPI::_userID;

// What the class keeps for the whole process, back to its first state.
void AppleSignAPI::reset() {
  // Only the values in memory go; the preferences keep theirs, unlike in LoginOut.
  _idToken.reset();
  _userID.reset();
}
namespace {
[[maybe_unused]] const bool resetJoined = engine::ProcessState::join("sdk.AppleSignAPI", engine::ProcessState::Stage::Shell, &AppleSignAPI::reset);
}  // namespace

void AppleSignAPI::LoginIn(luavm::Table hander) {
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
  // Dereferencing is valid even when signed out: both getters turn an unset value into an empty
  // text.
  deliverSignInResult(_singinhander, "AppleSignAPI", success, msg, *GetUserId(), *GetCurrentToken());
}

}  // namespace shell
