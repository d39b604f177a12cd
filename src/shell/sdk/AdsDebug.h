#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "shell/sdk/AdsInterface.h"

namespace shell {

// A simulated ad player for testing content: once it has a handler table it says "OnReadyToPlay" every
// second, and every Play earns the reward ("OnPlayEvent"(1)) one second later. Times are game time.
class AdsDebug : public engine::Component, public AdsInterface {
 public:
  static constexpr double kInterval = 1.0;

  void InitData(luavm::Table hander) override;
  bool IsReady() override { return true; }
  bool Play() override;
  int32_t GetPlayerType() override;
  bool IsInitialized() override { return true; }
  // The timer keeps running and finds no table.
  void Clear() override { _eventHander = {}; }

  void Update() override;

 private:
  luavm::Table _eventHander;
  bool timerRunning_ = false;
  double nextReady_ = 0;
  std::vector<double> rewardsDue_;
};

}  // namespace shell
