#pragma once

#include <rapidjson/document.h>

#include <memory>

#include "shell/update/IGatewayAdapter.h"

namespace shell {

// Reads the JSON gateway file "brightmoor_entrance.json" at the gateway root. Its top-level members apply
// to every client; members whose value is an object are sections for one device, channel or platform.
// One section is selected for this client (device identifier, channel and version code, channel, then
// the platform key), and every parameter is looked up there first and then at the top level.
class JsonGatewayAdapter : public IGatewayAdapter, public std::enable_shared_from_this<JsonGatewayAdapter> {
 public:
  engine::Task MakeRequest(int32_t timeout) override;
  bool Success() const override { return !_has_error && _versionParams; }

  int32_t maintenanceTimeStamp() const override { return GetIntParam("maintenanceTimeStamp", 0); }
  std::optional<std::string> gameServerAddress() const override { return GetStringParam("gameServerAddress", {}); }
  std::optional<std::string> minAppVersion() const override { return GetStringParam("minAppVersion", "0.0.0"); }
  std::optional<std::string> contactUSUrl() const override { return GetStringParam("contactUSUrl", {}); }
  int32_t resVersion() const override { return GetIntParam("resVersion", 0); }
  // "resUrl_android" on Android, "resUrl_ios" on iPhone, nothing elsewhere.
  std::optional<std::string> resDownloadRedirectUrl() const override;
  std::optional<std::vector<std::string>> maintenanceExcludeUDIDS() const override {
    return GetStringListParam("maintenanceExcludeUDIDS");
  }

  bool ContainsKey(const std::string& key) const override { return Find(key) != nullptr; }
  // The string elements of an array, in order; other elements are skipped.
  std::optional<std::vector<std::string>> GetStringListParam(const std::string& key) const override;
  // The value when it is an integer that fits 32 bits, else defaultValue.
  int32_t GetIntParam(const std::string& key, int32_t defaultValue) const override;
  // The value when it is a string, else defaultValue.
  std::optional<std::string> GetStringParam(const std::string& key,
                                            const std::optional<std::string>& defaultValue) const override;

  // Takes a gateway document as the request does once the file has arrived; false (with `error` set and
  // the parameters cleared) when it is not JSON or holds no section for this client.
  bool Parse(const std::string& text, std::string& error);

 private:
  static engine::Task _DoRequest(std::shared_ptr<JsonGatewayAdapter> self, int32_t timeout);
  // The section selected for this client, or null with `error` set.
  static const rapidjson::Value* SelectSection(const rapidjson::Value& document, std::string& error);
  // The parameter from the section, else from the top level; null while in error or when neither has it.
  const rapidjson::Value* Find(const std::string& key) const;
  void ClearParams();

  bool _has_error = false;
  std::unique_ptr<rapidjson::Document> _baseParams;
  const rapidjson::Value* _versionParams = nullptr;  // inside _baseParams
};

}  // namespace shell
