/*
 * Plays the part of a rewarded-video SDK: calls are recorded, outcomes come from the current
 * Scenario, and results reach the listener some frames later as engine messages. State changes
 * when a message arrives, not when the call is made: init's answer sets initialised_, and a
 * finished load puts the placement into ready_. Showing uses that entry up and then loads the next
 * ad, while a failed load retries with growing waits.
 */
#include "platform/sdks/RewardedVideoSdk.h"

#include <algorithm>
#include <utility>

#include "platform/engine/Debug.h"
#include "platform/engine/ProcessState.h"
#include "platform/sdks/EventLog.h"
#include "platform/sdks/Reply.h"
#include "platform/sdks/Scenario.h"

namespace sdks {
namespace {

constexpr const char* kSdk = "ads";

std::string joined(const std::map<std::string, std::string>& map) {
  std::string text;
  // The map iterates in key order, so the text does not depend on insertion order: b=2 and a=1
  // give "a=1,b=2".
  for (const auto& [key, value] : map) text += (text.empty() ? "" : ",") + key + "=" + value;
  return text;
}

}  // namespace

RewardedVideoSdk& RewardedVideoSdk::instance() {
  static RewardedVideoSdk sdk;
  return sdk;
}

// Assigned in place, so the address that pending callbacks hold stays valid.
void RewardedVideoSdk::reset() { instance() = RewardedVideoSdk(); }

[[maybe_unused]] const bool resetJoined =
    engine::ProcessState::join("sdks.RewardedVideoSdk", engine::ProcessState::Stage::Platform, &RewardedVideoSdk::reset);

void RewardedVideoSdk::reply(const std::string& method, const std::string& argument, int frames) {
  if (listener_.empty()) {
    engine::Debug::LogWarning("[sdks.RewardedVideoSdk] no listener is registered; {0} is not sent", method);
    return;
  }
  replyAfterFrames(listener_, method, argument, frames);
}

void RewardedVideoSdk::setListener(std::string objectName) {
  listener_ = std::move(objectName);
  EventLog::instance().record(kSdk, "setListener", {{"object", listener_}});
}

void RewardedVideoSdk::setCustomMap(const std::map<std::string, std::string>& map) {
  EventLog::instance().record(kSdk, "setCustomMap", {{"map", joined(map)}});
}

void RewardedVideoSdk::init(const std::string& appId) {
  EventLog::instance().record(kSdk, "init", {{"appId", appId}});
  const Scenario::Answer a = Scenario::current().next(kSdk, "init");
  const bool ok = a.succeeded();
  if (listener_.empty()) return reply("OnInitFinish", "", a.delay);
  // The flag is set just before the message is delivered, so a listener may start loading from
  // within OnInitFinish.
  replyAfterFrames(listener_, "OnInitFinish", ok ? "True" : "False", a.delay, [this, ok] { initialised_ = ok; });
}

void RewardedVideoSdk::loadRewardedVideo(const std::string& posId, const LoadOptions& o) {
  EventLog::instance().record(kSdk, "loadRewardedVideo",
                              {{"posId", posId},
                               {"customMap", joined(o.customMap)},
                               {"localParams", joined(o.localParams)},
                               {"userId", o.userId},
                               {"customData", o.customData},
                               {"reloadCallback", o.reloadCallback}});
  // Refused without asking the Scenario, and no retry is scheduled.
  if (!initialised_) {
    engine::Debug::LogWarning("[sdks.RewardedVideoSdk] load of {0} before a successful initialisation", posId);
    reply("OnLoadFailed", posId, Scenario::kDefaultDelay);
    return;
  }
  load(posId);
}

// Shared by the public call, the retries and the reload after a show; only the public call is
// recorded in the EventLog.
void RewardedVideoSdk::load(const std::string& posId) {
  const Scenario::Answer a = Scenario::current().next(kSdk, "load");
  if (a.result == "failure") {
    if (listener_.empty()) return reply("OnLoadFailed", posId, a.delay);
    replyAfterFrames(listener_, "OnLoadFailed", posId, a.delay, [this, posId] { retryLater(posId); });
    return;
  }
  if (a.result == "layerFailure") reply("OnOneLayerLoadFailed", posId, a.delay);
  if (listener_.empty()) return reply("OnAdLoaded", posId, a.delay);
  // After a layer failure the ad still loads, one frame behind that message: with a delay of 2,
  // frames 2 and 3.
  replyAfterFrames(listener_, "OnAdLoaded", posId, a.delay + (a.result == "layerFailure" ? 1 : 0), [this, posId] {
    ready_.insert(posId);
    // Forgetting the wait makes the next failure start again from kFirstRetryFrames.
    retryFrames_.erase(posId);
  });
}

void RewardedVideoSdk::retryLater(const std::string& posId) {
  int& wait = retryFrames_[posId];
  // A new entry starts at 0 and gets the first wait; each further failure doubles it up to
  // kMaxRetryFrames, so the waits run F, 2F, 4F and so on.
  wait = wait == 0 ? kFirstRetryFrames : std::min(wait * 2, kMaxRetryFrames);
  afterFrames(wait, [this, posId] {
    // Another load may have succeeded during the wait, which makes this one needless.
    if (!ready_.count(posId)) load(posId);
  });
}

bool RewardedVideoSdk::isReady(const std::string& posId) const { return ready_.count(posId) > 0; }

void RewardedVideoSdk::showRewardedVideo(const std::string& posId, const std::string& sceneId) {
  EventLog::instance().record(kSdk, "showRewardedVideo", {{"posId", posId}, {"sceneId", sceneId}});
  // Erasing is both the check and the use of the ad: a second show before the reload arrives ends
  // in OnShowFailed.
  if (!ready_.erase(posId)) {
    reply("OnShowFailed", posId, Scenario::kDefaultDelay);
    return;
  }
  const Scenario::Answer a = Scenario::current().next(kSdk, "show");
  // The SDK keeps an ad ready by itself: once the shown one is done with, it loads the next.
  const auto reload = [this, posId] { load(posId); };
  if (a.result == "failure") {
    replyAfterFrames(listener_, "OnShowFailed", posId, a.delay, reload);
    return;
  }
  // Each message gets its own frame to keep the order. With a delay of 2, success gives impression
  // 2, reward 3, close 4; a result other than success or failure skips the reward and closes at 3.
  int frame = a.delay;
  reply("OnImpression", posId, frame);
  if (a.result == "success") reply("OnRewarded", posId, ++frame);
  replyAfterFrames(listener_, "OnAdClosed", posId, ++frame, reload);
}

}  // namespace sdks
