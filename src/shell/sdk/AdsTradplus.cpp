/*
 * Carries a rewarded ad from SDK start to reward. InitAndStart stores the two ids and starts the
 * SDK with this object's name as listener; the SDK answers by message, and a successful
 * OnInitFinish loads the first ad. Later messages run the handlers below, four of which also pass
 * an event to the Lua table set by InitData. That table, the ids and both flags are static, so
 * instances share them.
 */
#include "shell/sdk/AdsTradplus.h"

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ProcessState.h"
#include "platform/sdks/RewardedVideoSdk.h"
#include "shell/sdk/LuaHandler.h"
#include "shell/sdk/SDKCodes.h"

namespace shell {

bool AdsTradplus::hasInit = false;
bool AdsTradplus::initSuccess = false;
std::string AdsTradplus::appId;
std::string AdsTradplus::posID;
luavm::Table AdsTradplus::_eventHander;

// What the class keeps for the whole process, back to its first state.
void AdsTradplus::reset() {
  hasInit = false;
  initSuccess = false;
  appId.clear();
  posID.clear();
  _eventHander = {};
}
namespace {
[[maybe_unused]] const bool resetJoined = engine::ProcessState::join("sdk.AdsTradplus", engine::ProcessState::Stage::Shell, &AdsTradplus::reset);
}  // namespace

namespace {

constexpr const char* kOwner = "AdsTradplus";

sdks::RewardedVideoSdk& sdk() { return sdks::RewardedVideoSdk::instance(); }

}  // namespace

AdsTradplus::AdsTradplus() {
  // Subscribing to the SDK's events: they arrive as engine messages named after them.
  addMessageHandler("OnInitFinish", [this](const std::string& flag) { OnInitFinish(flag == "True"); });
  // Binds an event name to a member without arguments; the message text is dropped. OnInitFinish
  // is bound separately because it needs its text.
  const auto on = [this](const char* event, void (AdsTradplus::*slot)()) {
    addMessageHandler(event, [this, slot](const std::string&) { (this->*slot)(); });
  };
  on("OnAdLoaded", &AdsTradplus::OnAdLoaded);
  on("OnLoadFailed", &AdsTradplus::OnLoadFailed);
  on("OnImpression", &AdsTradplus::OnImpression);
  on("OnShowFailed", &AdsTradplus::OnShowFailed);
  on("OnClicked", &AdsTradplus::OnClicked);
  on("OnAdClosed", &AdsTradplus::OnAdClosed);
  on("OnRewarded", &AdsTradplus::OnRewarded);
  on("OnOneLayerLoadFailed", &AdsTradplus::OnOneLayerLoadFailed);
}

void AdsTradplus::InitAndStart(const std::string& id, const std::string& placement) {
  engine::Debug::Log("[AdsTradplus] InitAndStart");
  // A second call is ignored together with its ids. The flag goes up before the SDK has answered,
  // so a failed start is not tried again until reset.
  if (hasInit) return;
  hasInit = true;
  appId = id;
  posID = placement;
  // Events are addressed by scene object name, so the listener is set before init, whose result
  // already comes back as such a message.
  sdk().setListener(gameObject() ? gameObject()->name() : kObjectName);
  sdk().setCustomMap({});
  sdk().init(appId);
}

bool AdsTradplus::IsReady() { return sdk().isReady(posID); }

bool AdsTradplus::Play() {
  // True means only that the show was requested; what becomes of it arrives later through the
  // handlers.
  if (!IsReady()) return false;
  sdk().showRewardedVideo(posID, kSceneId);
  return true;
}

int32_t AdsTradplus::GetPlayerType() { return code(AdsType::TradPlus); }

void AdsTradplus::OnInitFinish(bool success) {
  engine::Debug::Log(std::string("[AdsTradplus] OnInitFinish") + (success ? "True" : "False"));
  initSuccess = success;
  if (success) loadRewardedVideo();
}

void AdsTradplus::loadRewardedVideo() {
  if (!initSuccess) return;
  sdks::RewardedVideoSdk::LoadOptions options;
  options.userId = "rewardVideo_userId";
  options.customData = "rewardVideo_customData";
  options.reloadCallback = false;
  sdk().loadRewardedVideo(posID, options);
}

void AdsTradplus::playEvent(int32_t eventCode) { LuaHandler::call(_eventHander, kOwner, "OnPlayEvent", eventCode); }

void AdsTradplus::OnAdLoaded() {
  engine::Debug::Log("[AdsTradplus] OnAdLoaded");
  LuaHandler::call(_eventHander, kOwner, "OnReadyToPlay");
}

// Only logged: Lua gets no message and no new load starts here.
void AdsTradplus::OnLoadFailed() { engine::Debug::Log("[AdsTradplus] OnLoadFailed"); }

void AdsTradplus::OnImpression() {
  engine::Debug::Log("[AdsTradplus] OnImpression");
  playEvent(static_cast<int32_t>(AdsPlayEventCode::Show));
}

void AdsTradplus::OnShowFailed() { engine::Debug::Log("[AdsTradplus] OnShowFailed"); }
void AdsTradplus::OnClicked() { engine::Debug::Log("[AdsTradplus] OnClicked"); }

void AdsTradplus::OnAdClosed() {
  engine::Debug::Log("[AdsTradplus] OnAdClosed");
  playEvent(static_cast<int32_t>(AdsPlayEventCode::Closed));
}

void AdsTradplus::OnRewarded() {
  engine::Debug::Log("[AdsTradplus] OnRewarded");
  // Events go on in the order they arrive: a rewarded view gives Lua 0 from OnImpression, 1 from
  // here and 2 from OnAdClosed.
  playEvent(static_cast<int32_t>(AdsPlayEventCode::PlayFinished));
}

void AdsTradplus::OnOneLayerLoadFailed() { engine::Debug::Log("[AdsTradplus] OnOneLayerLoadFailed"); }

}  // namespace shell
