#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/luavm/Table.h"
#include "shell/sdk/ISDKBase.h"

namespace engine {
class Sprite;
}

namespace shell {

// A login provider. Its result reaches the Lua handler table given to LoginIn.
class IThirdPartLogin : public ISDKBase {
 public:
  virtual std::optional<std::string> GetCurrentToken() = 0;
  virtual std::optional<std::string> GetUserId() = 0;
  virtual bool IsLoggedIn() = 0;
  virtual void LoginOut() = 0;
  virtual void LoginIn(luavm::Table hander) = 0;
  virtual engine::Sprite* GetUserAvatar(const std::string& id) = 0;
  virtual int32_t GetLoginType() = 0;
};

}  // namespace shell
