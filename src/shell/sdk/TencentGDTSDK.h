/*
 * Declares a component whose methods report game events, plus a static slot through which other
 * code finds it. The slot and the component's life are separate: Awake does not fill the slot, and
 * callers assign it through setInstance. Scripts reach the same pair of accessors as the
 * `instance` property of the Lua class.
 */
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace shell {

// Forwards game events to the maker's Android ad-attribution bridge "fun.quillfox.tbvk.TencentGDT".
// Event calls before Init are dropped without a log line; Init runs once per process.
class TencentGDTSDK : public engine::Component {
 public:
  static constexpr const char* kObjectName = "TencentGDTSDK";

  void Awake() override;

  void Init(const std::string& userActionSetId, const std::string& appSecretKey, const std::string& channel,
            const std::string& channelId);
  void SetUserUniqueId(const std::string& userId);
  void OnRegister(const std::string& method, bool success);
  void OnLogin(const std::string& method, bool success);
  void OnBindAccount(const std::string& method, bool success);
  void OnCreateRole(const std::string& role);
  void OnQuestFinish(const std::string& id, const std::string& type, const std::string& name, int32_t number,
                     const std::string& desc, bool success);
  void OnUpdateLevel(int32_t level);
  void OnRateApp(float value);
  void OnPurchase(const std::string& type, const std::string& name, const std::string& id, int32_t number,
                  const std::string& channel, const std::string& currency, int32_t value, bool success);
  void LogAction(const std::string& actionType, const std::string& key1, const std::string& value1,
                 const std::string& key2, const std::string& value2, const std::string& key3,
                 const std::string& value3);

  // Holds whatever was last assigned, so a later component replaces an earlier one only when
  // someone calls setInstance for it.
  static engine::Ref<TencentGDTSDK> instance;
  static TencentGDTSDK* getInstance() { return instance.get(); }
  // Takes a raw pointer and wraps it with refOf, so callers need not handle engine::Ref
  // themselves.
  static void setInstance(TencentGDTSDK* bridge) { instance = engine::refOf(bridge); }
};

}  // namespace shell
