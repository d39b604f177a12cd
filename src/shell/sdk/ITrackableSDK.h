/*
 * Adds to the SDK base interface one call that hands over an event's data.
 */
#pragma once

#include <string>

#include "platform/luavm/Table.h"
#include "shell/sdk/ISDKBase.h"

namespace shell {

// An analytics receiver.
class ITrackableSDK : public ISDKBase {
 public:
  virtual void OnEvent(const std::string& key, const std::string& value, luavm::Table values) = 0;
};

}  // namespace shell
