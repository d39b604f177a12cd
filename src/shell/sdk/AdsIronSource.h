#pragma once

#include <cstdint>

#include "platform/engine/Component.h"
#include "shell/sdk/AdsInterface.h"
#include "shell/sdk/LuaHandler.h"
#include "shell/sdk/SDKCodes.h"

namespace shell {

// A player for an ad network this build does not carry: never ready, keeps its handler table.
class AdsIronSource : public engine::Component, public AdsInterface {
 public:
  void InitData(luavm::Table hander) override { _eventHander = std::move(hander); }
  bool IsReady() override { return false; }
  bool Play() override { return false; }
  int32_t GetPlayerType() override { return code(AdsType::IronSource); }
  bool IsInitialized() override { return true; }
  void Clear() override { _eventHander = {}; }

  // Forwarders for the network's events (nothing raises them).
  void _OnAdReadyToPlay() { LuaHandler::call(_eventHander, "AdsIronSource", "OnReadyToPlay"); }
  void _OnPlayEvent(int32_t eventCode) { LuaHandler::call(_eventHander, "AdsIronSource", "OnPlayEvent", eventCode); }

 private:
  luavm::Table _eventHander;
};

}  // namespace shell
