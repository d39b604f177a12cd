#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Task.h"

namespace shell {

// The gateway file as the update driver and Lua read it: content version, lowest application version,
// maintenance, resource root and any further parameter. The parameters are there only after a request
// for which Success() answered true. Adapters are always owned by a std::shared_ptr (a request keeps its
// adapter alive until it ends). Main thread only.
class IGatewayAdapter {
 public:
  // The most bytes a gateway document may have; a longer one fails the request.
  static constexpr uint64_t kMaxDocumentBytes = 1u << 20;

  virtual ~IGatewayAdapter() = default;

  // A frame task that fetches and reads the gateway file; `timeout` in whole seconds (0: none).
  virtual engine::Task MakeRequest(int32_t timeout) = 0;
  virtual bool Success() const = 0;

  virtual int32_t maintenanceTimeStamp() const = 0;
  virtual std::optional<std::string> gameServerAddress() const = 0;
  virtual std::optional<std::string> minAppVersion() const = 0;
  virtual std::optional<std::string> contactUSUrl() const = 0;
  virtual int32_t resVersion() const = 0;
  virtual std::optional<std::string> resDownloadRedirectUrl() const = 0;
  virtual std::optional<std::vector<std::string>> maintenanceExcludeUDIDS() const = 0;

  virtual bool ContainsKey(const std::string& key) const = 0;
  virtual std::optional<std::vector<std::string>> GetStringListParam(const std::string& key) const = 0;
  virtual int32_t GetIntParam(const std::string& key, int32_t defaultValue) const = 0;
  virtual std::optional<std::string> GetStringParam(const std::string& key,
                                                    const std::optional<std::string>& defaultValue) const = 0;
};

}  // namespace shell
