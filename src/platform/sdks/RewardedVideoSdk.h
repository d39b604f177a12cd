#pragma once

#include <map>
#include <set>
#include <string>

namespace sdks {

// The rewarded-video mediation SDK, as a stand-in. Every call is recorded in the EventLog (sdk "ads");
// initialisation, loads and shows answer from the current Scenario as engine messages to the listener
// object: "OnInitFinish" ("True"/"False"), "OnAdLoaded", "OnLoadFailed", "OnOneLayerLoadFailed",
// "OnImpression", "OnRewarded", "OnAdClosed", "OnShowFailed", "OnClicked" (each with the placement id).
// After a show the SDK loads the next ad by itself, as mediation SDKs do, and after a failed load it tries
// again by itself, waiting twice as long after each failure in a row (kFirstRetryFrames up to
// kMaxRetryFrames). Main thread only.
class RewardedVideoSdk {
 public:
  struct LoadOptions {
    std::map<std::string, std::string> customMap;
    std::map<std::string, std::string> localParams;
    std::string userId;
    std::string customData;
    bool reloadCallback = false;  // whether the SDK reports its automatic reloads
  };

  static constexpr int kFirstRetryFrames = 30;
  static constexpr int kMaxRetryFrames = 1800;

  static RewardedVideoSdk& instance();
  // Back to a stand-in that has heard nothing, as a new process has it.
  static void reset();

  void setListener(std::string objectName);
  void setCustomMap(const std::map<std::string, std::string>& map);
  void init(const std::string& appId);
  void loadRewardedVideo(const std::string& posId, const LoadOptions& options);
  bool isReady(const std::string& posId) const;
  void showRewardedVideo(const std::string& posId, const std::string& sceneId);

  bool initialised() const { return initialised_; }

 private:
  RewardedVideoSdk() = default;
  void load(const std::string& posId);
  // Once a failure has arrived: the next load of the placement, after the back-off.
  void retryLater(const std::string& posId);
  void reply(const std::string& method, const std::string& argument, int frames);

  std::string listener_;
  bool initialised_ = false;
  std::set<std::string> ready_;
  std::map<std::string, int> retryFrames_;  // the wait before the next retry, by placement
};

}  // namespace sdks
