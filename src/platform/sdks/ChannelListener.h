#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/sdks/ChannelRecords.h"

namespace sdks {

// The channel SDK's listener component. The SDK sends its results to the listener's scene object as
// engine messages (ChannelSdk); this base turns each back into a call of its slot, in the SDK's slot
// order below. A message whose record is not what the SDK sends is logged and dropped.
class ChannelListener : public engine::Component {
 public:
  ChannelListener();

  virtual void onInitSuccess() = 0;
  virtual void onInitFailed(const std::string& errMsg) = 0;
  virtual void onLoginSuccess(const ChannelUser& user, const std::string& errMsg) = 0;
  virtual void onSwitchAccountSuccess(const ChannelUser& user, const std::string& errMsg) = 0;
  virtual void onLoginFailed(const std::string& errMsg) = 0;
  virtual void onLogoutSuccess() = 0;
  virtual void onSucceed(const std::string& infos) = 0;
  virtual void onFailed(const std::string& message) = 0;
  virtual void onPaySuccess(const ChannelPayResult& result) = 0;
  virtual void onPayFailed(const ChannelPayResult& result) = 0;
  virtual void onPayCancel(const ChannelPayResult& result) = 0;
  virtual void onExitSuccess() = 0;
  virtual void onPrivaceAgree() = 0;
  virtual void onPrivaceRefuse() = 0;
};

}  // namespace sdks
