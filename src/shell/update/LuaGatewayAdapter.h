#pragma once

#include <memory>
#include <string_view>

#include "platform/luavm/Table.h"
#include "platform/luavm/Value.h"
#include "shell/update/IGatewayAdapter.h"

namespace shell {

// Reads the gateway file "version.gw", a Lua chunk whose execution returns the table of parameters. The
// chunk runs in the live Lua environment, as source text only: a precompiled chunk is refused, since
// precompiled Lua is not checked by the VM and can corrupt it. No sections, no redirect.
//
// Typed reads follow the table: GetIntParam (and resVersion, maintenanceTimeStamp) throws
// std::runtime_error when the key is missing or not an integer, which a Lua caller sees as a Lua error;
// texts are nothing when missing. Neither uses its default value.
class LuaGatewayAdapter : public IGatewayAdapter, public std::enable_shared_from_this<LuaGatewayAdapter> {
 public:
  static constexpr std::string_view kFileName = "version.gw";
  // A gateway chunk that runs past any limit fails like any other gateway failure. A gateway file is at
  // most IGatewayAdapter::kMaxDocumentBytes: its table needs a small part of the memory limit.
  static constexpr int64_t kChunkInstructionLimit = 50'000'000;
  static constexpr int32_t kChunkTimeLimitMilliseconds = 1000;
  static constexpr int64_t kChunkMemoryLimitBytes = int64_t{64} << 20;
  static inline int64_t chunkInstructionLimit = kChunkInstructionLimit;
  static inline int32_t chunkTimeLimitMilliseconds = kChunkTimeLimitMilliseconds;
  static inline int64_t chunkMemoryLimitBytes = kChunkMemoryLimitBytes;

  engine::Task MakeRequest(int32_t timeout) override;
  // False also once the Lua environment that ran the chunk is gone.
  bool Success() const override { return !_has_error && _gatewayParams.live(); }

  int32_t maintenanceTimeStamp() const override { return GetIntParam("maintenanceTimeStamp", 0); }
  std::optional<std::string> gameServerAddress() const override { return GetStringParam("gameServerAddress", {}); }
  std::optional<std::string> minAppVersion() const override { return GetStringParam("minAppVersion", {}); }
  std::optional<std::string> contactUSUrl() const override { return GetStringParam("contactUSUrl", {}); }
  int32_t resVersion() const override { return GetIntParam("resVersion", 0); }
  std::optional<std::string> resDownloadRedirectUrl() const override { return std::nullopt; }
  std::optional<std::vector<std::string>> maintenanceExcludeUDIDS() const override {
    return GetStringListParam("maintenanceExcludeUDIDS");
  }

  bool ContainsKey(const std::string& key) const override;
  // Elements 1 to n of the table under `key`, each turned into text as Lua's tostring does.
  std::optional<std::vector<std::string>> GetStringListParam(const std::string& key) const override;
  int32_t GetIntParam(const std::string& key, int32_t defaultValue) const override;
  std::optional<std::string> GetStringParam(const std::string& key,
                                            const std::optional<std::string>& defaultValue) const override;

  // The value of "hotfix" when it is a function (for Lua; the shell never calls it), else nil.
  luavm::Value hotfix() const;

  // Runs a gateway chunk as the request does once the file has arrived; false (with `error` set, empty
  // when the chunk returned nil) when it does not give a table.
  bool Run(const std::string& text, std::string& error);

 private:
  static engine::Task _DoRequest(std::shared_ptr<LuaGatewayAdapter> self, int32_t timeout);

  bool _has_error = false;
  luavm::Table _gatewayParams;
};

}  // namespace shell
