#pragma once

#include <cstdint>

#include "platform/luavm/Table.h"
#include "shell/sdk/ISDKBase.h"

namespace shell {

// A rewarded-video player. Its handler table receives "OnReadyToPlay"() and "OnPlayEvent"(code).
class AdsInterface : public ISDKBase {
 public:
  virtual void InitData(luavm::Table hander) = 0;
  virtual bool IsReady() = 0;
  // False when nothing could be shown.
  virtual bool Play() = 0;
  virtual int32_t GetPlayerType() = 0;  // an AdsType code
};

}  // namespace shell
