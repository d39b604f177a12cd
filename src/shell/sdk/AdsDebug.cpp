/*
 * Imitates an ad player with due times instead of a real SDK. InitData and Play only note when
 * something should happen; Update compares those times with the game clock and calls the handler
 * table.
 */
#include "shell/sdk/AdsDebug.h"

#include <algorithm>

#include "platform/engine/Time.h"
#include "shell/sdk/LuaHandler.h"
#include "shell/sdk/SDKCodes.h"

namespace shell {

namespace {
constexpr const char* kOwner = "AdsDebug";
}

void AdsDebug::InitData(luavm::Table hander) {
  _eventHander = std::move(hander);
  timerRunning_ = true;
  nextReady_ = engine::Time::time() + kInterval;
}

bool AdsDebug::Play() {
  rewardsDue_.push_back(engine::Time::time() + kInterval);
  return true;
}

int32_t AdsDebug::GetPlayerType() { return code(AdsType::Debug); }

void AdsDebug::Update() {
  const double now = engine::Time::time();
  if (timerRunning_ && now >= nextReady_) {
    // Steps from the due time, not from now. If 1.0 was due and the clock reads 3.5, the next
    // three updates each fire once, moving it to 2, 3 and 4.
    nextReady_ += kInterval;
    LuaHandler::call(_eventHander, kOwner, "OnReadyToPlay");
  }
  // Taken out before the calls: a handler may play again.
  std::vector<double> due;
  auto firstLater = std::stable_partition(rewardsDue_.begin(), rewardsDue_.end(), [now](double t) { return t <= now; });
  due.assign(rewardsDue_.begin(), firstLater);
  rewardsDue_.erase(rewardsDue_.begin(), firstLater);
  for (size_t i = 0; i < due.size(); ++i)
    LuaHandler::call(_eventHander, kOwner, "OnPlayEvent", static_cast<int32_t>(AdsPlayEventCode::PlayFinished));
}

}  // namespace shell
