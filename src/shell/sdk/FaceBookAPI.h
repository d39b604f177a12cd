/*
 * Fills the login interface with fixed answers that describe a user who is never signed in.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Debug.h"
#include "shell/sdk/IThirdPartLogin.h"
#include "shell/sdk/SDKCodes.h"

namespace shell {

// Sign in with a social-network account; this build carries no such sign-in.
class FaceBookAPI : public engine::Component, public IThirdPartLogin {
 public:
  // An empty string rather than an empty optional, so callers that dereference the result still
  // get a value.
  std::optional<std::string> GetCurrentToken() override { return ""; }
  std::optional<std::string> GetUserId() override { return ""; }
  bool IsLoggedIn() override { return false; }
  // The handler table is dropped, so no result reaches Lua from here.
  void LoginIn(luavm::Table) override { engine::Debug::Log("[facebook]LoginIn begin"); }
  void LoginOut() override {}
  engine::Sprite* GetUserAvatar(const std::string&) override { return nullptr; }
  int32_t GetLoginType() override { return code(LoginType::FaceBook); }
  // If this were registered with GameSDK, IsAllSDKInitialized would stay false.
  bool IsInitialized() override { return false; }
  void Clear() override {}
};

}  // namespace shell
