/*
 * Turns method calls on the component into named events on one AndroidBridge, passing the
 * arguments on in the order they are declared. The bridge is shared by the whole file, so the
 * component itself holds no connection state. Init goes through the bridge's separate init call,
 * and the other forwarding methods go through event.
 */
#include "shell/sdk/TencentGDTSDK.h"

#include "platform/android/AnalyticsBridges.h"
#include "platform/engine/GameObject.h"
#include "platform/sdks/EventLog.h"
#include "shell/sdk/AndroidBridge.h"

namespace shell {

engine::Ref<TencentGDTSDK> TencentGDTSDK::instance;

namespace {

// Built on the first call and kept for the rest of the process, so a second component would talk
// through the same bridge and share its initialised state.
AndroidBridge& bridge() {
  static AndroidBridge b(android::AnalyticsBridges::kGdtClass, "[TencentGDT] ");
  return b;
}

}  // namespace

void TencentGDTSDK::Awake() {
  // Keeps the object alive across scene loads.
  engine::GameObject::DontDestroyOnLoad(gameObject());
  sdks::EventLog::instance();  // the event log hears the Java bridge from now on
}

void TencentGDTSDK::Init(const std::string& userActionSetId, const std::string& appSecretKey,
                         const std::string& channel, const std::string& channelId) {
  bridge().init(userActionSetId, appSecretKey, channel, channelId);
}

// The event name is a plain string that the compiler cannot check against the method, so renaming
// the method must leave the string alone.
void TencentGDTSDK::SetUserUniqueId(const std::string& userId) { bridge().event("SetUserUniqueId", userId); }
void TencentGDTSDK::OnRegister(const std::string& method, bool success) { bridge().event("OnRegister", method, success); }
void TencentGDTSDK::OnLogin(const std::string& method, bool success) { bridge().event("OnLogin", method, success); }
void TencentGDTSDK::OnBindAccount(const std::string& method, bool success) {
  bridge().event("OnBindAccount", method, success);
}
void TencentGDTSDK::OnCreateRole(const std::string& role) { bridge().event("OnCreateRole", role); }

void TencentGDTSDK::OnQuestFinish(const std::string& id, const std::string& type, const std::string& name,
                                  int32_t number, const std::string& desc, bool success) {
  bridge().event("OnQuestFinish", id, type, name, number, desc, success);
}

void TencentGDTSDK::OnUpdateLevel(int32_t level) { bridge().event("OnUpdateLevel", level); }

// Widened to double for the bridge. A value such as 4.5 stays exact, while 4.1f arrives as about
// 4.0999999.
void TencentGDTSDK::OnRateApp(float value) { bridge().event("OnRateApp", static_cast<double>(value)); }

void TencentGDTSDK::OnPurchase(const std::string& type, const std::string& name, const std::string& id,
                               int32_t number, const std::string& channel, const std::string& currency, int32_t value,
                               bool success) {
  // The id comes third here but first in OnQuestFinish. Swapped strings would still compile, so
  // check the order at the call.
  bridge().event("OnPurchase", type, name, id, number, channel, currency, value, success);
}

void TencentGDTSDK::LogAction(const std::string& actionType, const std::string& key1, const std::string& value1,
                              const std::string& key2, const std::string& value2, const std::string& key3,
                              const std::string& value3) {
  bridge().event("LogAction", actionType, key1, value1, key2, value2, key3, value3);
}

}  // namespace shell
