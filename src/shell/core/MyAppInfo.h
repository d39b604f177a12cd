#pragma once

#include <cstdint>
#include <string>

namespace shell {

// The application's identity: gateway root, channel, version, resource and store URLs.
class MyAppInfo {
 public:
  static std::string gatewayRoot;  // ends with "/"; Lua may assign it

  static constexpr const char* channelStr = "AndroidOfficial";
  static std::string appVersion();
  // GKit.ParseIdentifier of appVersion; 0 for a version that is not one (the boot refuses to run then).
  static int32_t appVersionCode();
  // gatewayRoot + "android2/" (iOS: "ios2/"), from the current gatewayRoot.
  static std::string resUrl();
  // The package download link with a fresh cache-defeating query on every read.
  static std::string appStoreUrl();
  static std::string packageDownloadLink();
  static std::string crashReportAppId();
  // The version this build was made as; the run installs it as the package version unless told otherwise.
  static std::string buildAppVersion();
};

}  // namespace shell
