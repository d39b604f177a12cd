#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "shell/sdk/AdsInterface.h"

namespace shell {

// The rewarded-video player over the mediation SDK. It starts the SDK once per process and loads the
// first ad; the SDK's events (engine messages to this object) reach Lua as "OnReadyToPlay" and
// "OnPlayEvent" (0 shown, 1 reward, 2 closed). State is shared by all instances.
class AdsTradplus : public engine::Component, public AdsInterface {
 public:
  // The state kept across runs, as a new process has it (the process-state registry calls it).
  static void reset();
  static constexpr const char* kObjectName = "AdsTradplusGO";
  static constexpr const char* kSceneId = "sceneId";

  AdsTradplus();

  void InitAndStart(const std::string& appId, const std::string& posID);
  void InitData(luavm::Table hander) override { _eventHander = std::move(hander); }
  bool IsReady() override;
  bool Play() override;
  int32_t GetPlayerType() override;
  bool IsInitialized() override { return true; }
  void Clear() override { _eventHander = {}; }

  // The SDK's events.
  void OnInitFinish(bool success);
  void OnAdLoaded();
  void OnLoadFailed();
  void OnImpression();
  void OnShowFailed();
  void OnClicked();
  void OnAdClosed();
  void OnRewarded();
  void OnOneLayerLoadFailed();

  static bool hasInit;
  static bool initSuccess;
  static std::string appId;
  static std::string posID;

 private:
  void loadRewardedVideo();
  void playEvent(int32_t code);

  static luavm::Table _eventHander;
};

}  // namespace shell
