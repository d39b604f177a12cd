// Gateway documents as a content server (or anyone in between) may serve them: the JSON adapter parses
// and selects a section, then every typed read runs over what it found.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/Application.h"
#include "shell/kit/PhoneKit.h"
#include "shell/update/JsonGatewayAdapter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool setUp = [] {
    engine::Application::setPlatform(engine::RuntimePlatform::Android);
    shell::PhoneKit::udid = "device-1";
    return true;
  }();
  (void)setUp;
  shell::JsonGatewayAdapter adapter;
  std::string error;
  if (!adapter.Parse(std::string(reinterpret_cast<const char*>(data), size), error)) return 0;
  (void)adapter.resVersion();
  (void)adapter.maintenanceTimeStamp();
  (void)adapter.minAppVersion();
  (void)adapter.resDownloadRedirectUrl();
  (void)adapter.maintenanceExcludeUDIDS();
  (void)adapter.gameServerAddress();
  (void)adapter.contactUSUrl();
  (void)adapter.GetIntParam("isAduitVersion", 0);
  (void)adapter.GetStringParam("storeUrl", std::nullopt);
  (void)adapter.GetStringListParam("maintenanceExcludeUDIDS");
  (void)adapter.ContainsKey("resVersion");
  return 0;
}
