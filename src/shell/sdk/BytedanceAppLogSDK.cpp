/*
 * Passes game events to static methods of a Java class. Each method hands its arguments to one
 * shared bridge object, which drops events until Init has run and turns a Java failure into a C++
 * exception. Init therefore has to come before any event that should count.
 */
#include "shell/sdk/BytedanceAppLogSDK.h"

#include "platform/android/AnalyticsBridges.h"
#include "platform/engine/GameObject.h"
#include "platform/sdks/EventLog.h"
#include "shell/sdk/AndroidBridge.h"

namespace shell {

// Awake does not fill this; GameSDK sets it when it creates the component on first request.
engine::Ref<BytedanceAppLogSDK> BytedanceAppLogSDK::instance;

namespace {

// Built on first use and shared by all instances, so replacing the component does not reset the
// bridge: events keep flowing and a second Init still does nothing.
AndroidBridge& bridge() {
  static AndroidBridge b(android::AnalyticsBridges::kAppLogClass, "[BytedanceAppLogSDK] ");
  return b;
}

}  // namespace

void BytedanceAppLogSDK::Awake() {
  engine::GameObject::DontDestroyOnLoad(gameObject());
  sdks::EventLog::instance();  // the event log hears the Java bridge from now on
}

void BytedanceAppLogSDK::Init(const std::string& appID, const std::string& channel, bool debugMode) {
  bridge().init(appID, channel, debugMode);
}

void BytedanceAppLogSDK::OnEventRegister(const std::string& type) { bridge().event("OnEventRegister", type); }

// The arguments are positional, so their order here has to match the Java method of the same name.
void BytedanceAppLogSDK::OnEventPurchase(const std::string& type, const std::string& name, const std::string& id,
                                         int32_t cnt, const std::string& payWay, const std::string& unit,
                                         bool isSuccess, int32_t price) {
  bridge().event("OnEventPurchase", type, name, id, cnt, payWay, unit, isSuccess, price);
}

void BytedanceAppLogSDK::OnEventCreateGameRole(const std::string& id) { bridge().event("OnEventCreateGameRole", id); }

void BytedanceAppLogSDK::OnEventUpdateLevel(int32_t targetLevel) { bridge().event("OnEventUpdateLevel", targetLevel); }

void BytedanceAppLogSDK::OnEventQuest(const std::string& taskId, const std::string& taskType,
                                      const std::string& taskParam, int32_t taskIdx) {
  bridge().event("OnEventQuest", taskId, taskType, taskParam, taskIdx);
}

// Always forwards three key and value pairs; a pair the caller has no use for still goes through
// as given.
void BytedanceAppLogSDK::OnCustomEvent(const std::string& eventName, const std::string& key1,
                                       const std::string& value1, const std::string& key2, const std::string& value2,
                                       const std::string& key3, const std::string& value3) {
  bridge().event("OnCustomEvent", eventName, key1, value1, key2, value2, key3, value3);
}

}  // namespace shell
