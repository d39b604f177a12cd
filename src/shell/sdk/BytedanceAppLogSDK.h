#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace shell {

// Forwards game events to the maker's Android analytics bridge "fun.quillfox.tbvk.BytedanceAppLog".
// Event calls before Init are dropped without a log line; Init runs once per process.
class BytedanceAppLogSDK : public engine::Component {
 public:
  static constexpr const char* kObjectName = "BytedanceAppLog";

  void Awake() override;

  void Init(const std::string& appID, const std::string& channel, bool debugMode);
  void OnEventRegister(const std::string& type);
  void OnEventPurchase(const std::string& type, const std::string& name, const std::string& id, int32_t cnt,
                       const std::string& payWay, const std::string& unit, bool isSuccess, int32_t price);
  void OnEventCreateGameRole(const std::string& id);
  void OnEventUpdateLevel(int32_t targetLevel);
  void OnEventQuest(const std::string& taskId, const std::string& taskType, const std::string& taskParam,
                    int32_t taskIdx);
  void OnCustomEvent(const std::string& eventName, const std::string& key1, const std::string& value1,
                     const std::string& key2, const std::string& value2, const std::string& key3,
                     const std::string& value3);

  // The one bridge; Lua may read and replace it.
  static engine::Ref<BytedanceAppLogSDK> instance;
  static BytedanceAppLogSDK* getInstance() { return instance.get(); }
  static void setInstance(BytedanceAppLogSDK* bridge) { instance = engine::refOf(bridge); }
};

}  // namespace shell
