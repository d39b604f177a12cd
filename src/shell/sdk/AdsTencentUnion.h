#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "shell/sdk/AdsInterface.h"
#include "shell/sdk/SDKCodes.h"

namespace shell {

// A player for an ad network this build does not carry: inert.
class AdsTencentUnion : public engine::Component, public AdsInterface {
 public:
  void InitData(luavm::Table) override {}
  void InitAndStart(const std::string&, const std::string&) {}
  bool IsReady() override { return false; }
  bool Play() override { return false; }
  int32_t GetPlayerType() override { return code(AdsType::TencentUnion); }
  bool IsInitialized() override { return true; }
  void Clear() override {}
};

}  // namespace shell
