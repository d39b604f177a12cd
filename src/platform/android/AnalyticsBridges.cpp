/*
 * Defines two Java bridge classes whose methods do nothing but pass their arguments to one
 * process-wide observer. When Java code calls a method, its lambda gives report() the parameter
 * names and values, which become a Call for the observer. The observer is looked up at each call,
 * so setObserver() works before or after install().
 */
#include "platform/android/AnalyticsBridges.h"

#include <cstdint>
#include <initializer_list>

#include "platform/android/JavaRuntime.h"

namespace android {
namespace {

// A function-local static is built on first use, so an observer can be set even during another
// file's static initialisation. Returning a reference lets setObserver() replace it in place.
AnalyticsBridges::Observer& observer() {
  static AnalyticsBridges::Observer instance;
  return instance;
}

// Names the values of one call for the observer.
void report(const char* className, const char* method, std::initializer_list<const char*> names,
            std::initializer_list<JavaValue> values) {
  // Calling an empty std::function would throw, and leaving here also saves building the argument
  // list.
  if (!observer()) return;
  AnalyticsBridges::Call call{className, method, {}};
  // The two lists are walked in step, so they must have the same length and order; a shorter value
  // list would be read past its end.
  auto value = values.begin();
  for (const char* name : names) call.arguments.emplace_back(name, *value++);
  observer()(call);
}

using S = std::string;

void defineAppLog(JavaRuntime& runtime) {
  // The pointer refers to a static constant, so the lambdas can keep a copy of it after this
  // function has returned.
  const char* c = AnalyticsBridges::kAppLogClass;
  runtime.defineClass(c)
      .define("Init", [c](JavaObject activity, S appID, S channel, bool debugMode) {
        report(c, "Init", {"activity", "appID", "channel", "debugMode"}, {activity, appID, channel, debugMode});
      })
      .define("OnEventRegister", [c](S type) { report(c, "OnEventRegister", {"type"}, {type}); })
      .define("OnEventPurchase", [c](S type, S name, S id, int32_t cnt, S payWay, S unit, bool isSuccess, int32_t price) {
        // The observer sees the names in this list, not those of the lambda's parameters, so
        // renaming a parameter alone leaves the report as it was.
        report(c, "OnEventPurchase", {"type", "name", "id", "cnt", "payWay", "unit", "isSuccess", "price"},
               {type, name, id, cnt, payWay, unit, isSuccess, price});
      })
      .define("OnEventCreateGameRole", [c](S id) { report(c, "OnEventCreateGameRole", {"id"}, {id}); })
      .define("OnEventUpdateLevel",
              [c](int32_t targetLevel) { report(c, "OnEventUpdateLevel", {"targetLevel"}, {targetLevel}); })
      .define("OnEventQuest", [c](S taskId, S taskType, S taskParam, int32_t taskIdx) {
        report(c, "OnEventQuest", {"taskId", "taskType", "taskParam", "taskIdx"}, {taskId, taskType, taskParam, taskIdx});
      })
      .define("OnCustomEvent", [c](S eventName, S key1, S value1, S key2, S value2, S key3, S value3) {
        // The three key and value pairs are fixed slots and all of them are passed on, so a slot
        // the game left empty appears in the report as an empty string.
        report(c, "OnCustomEvent", {"eventName", "key1", "value1", "key2", "value2", "key3", "value3"},
               {eventName, key1, value1, key2, value2, key3, value3});
      });
}

void defineGdt(JavaRuntime& runtime) {
  // Both classes have an Init, so an observer needs className as well as method to tell the calls
  // apart.
  const char* c = AnalyticsBridges::kGdtClass;
  runtime.defineClass(c)
      .define("Init", [c](JavaObject activity, S userActionSetId, S appSecretKey, S channel, S channelId) {
        // The secret key is the content's setting for the service; it never goes into a log.
        report(c, "Init", {"activity", "userActionSetId", "channel", "channelId"},
               {activity, userActionSetId, channel, channelId});
        (void)appSecretKey;
      })
      .define("SetUserUniqueId", [c](S userId) { report(c, "SetUserUniqueId", {"userId"}, {userId}); })
      .define("OnRegister", [c](S method, bool success) { report(c, "OnRegister", {"method", "success"}, {method, success}); })
      .define("OnLogin", [c](S method, bool success) { report(c, "OnLogin", {"method", "success"}, {method, success}); })
      .define("OnBindAccount",
              [c](S method, bool success) { report(c, "OnBindAccount", {"method", "success"}, {method, success}); })
      .define("OnCreateRole", [c](S role) { report(c, "OnCreateRole", {"role"}, {role}); })
      .define("OnQuestFinish", [c](S id, S type, S name, int32_t number, S desc, bool success) {
        report(c, "OnQuestFinish", {"id", "type", "name", "number", "desc", "success"}, {id, type, name, number, desc, success});
      })
      .define("OnUpdateLevel", [c](int32_t level) { report(c, "OnUpdateLevel", {"level"}, {level}); })
      // Java's float arrives widened: the bridge carries no narrower floating type.
      .define("OnRateApp", [c](double value) { report(c, "OnRateApp", {"value"}, {value}); })
      .define("OnPurchase", [c](S type, S name, S id, int32_t number, S channel, S currency, int32_t value, bool success) {
        // value is handed on as the whole number received, with currency beside it and no
        // conversion between them.
        report(c, "OnPurchase", {"type", "name", "id", "number", "channel", "currency", "value", "success"},
               {type, name, id, number, channel, currency, value, success});
      })
      .define("LogAction", [c](S actionType, S key1, S value1, S key2, S value2, S key3, S value3) {
        report(c, "LogAction", {"actionType", "key1", "value1", "key2", "value2", "key3", "value3"},
               {actionType, key1, value1, key2, value2, key3, value3});
      });
}

}  // namespace

void AnalyticsBridges::install(JavaRuntime& runtime) {
  // The classes belong to the runtime passed in, but the observer is shared: calls from two
  // runtimes reach the same one.
  defineAppLog(runtime);
  defineGdt(runtime);
}

// This replaces the previous observer, so there is one at a time, and an empty function turns
// reporting off.
void AnalyticsBridges::setObserver(Observer o) { observer() = std::move(o); }

}  // namespace android
