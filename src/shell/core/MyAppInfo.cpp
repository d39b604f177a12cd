/*
 * Supplies build-time constants and values computed from them on each call, so a gatewayRoot
 * assigned at run time shows in the next resUrl.
 */
#include "shell/core/MyAppInfo.h"

#include <fmt/format.h>

#include "platform/engine/Application.h"
#include "shell/core/Defines.h"
#include "shell/kit/GKit.h"

namespace shell {

std::string MyAppInfo::gatewayRoot = GS_GATEWAY_ROOT;

std::string MyAppInfo::appVersion() { return engine::Application::version(); }

// Version "1.2.3" gives 1 * 1000000 + 2 * 1000 + 3 = 1002003.
int32_t MyAppInfo::appVersionCode() { return GKit::ParseIdentifier(appVersion()).value_or(0); }

std::string MyAppInfo::resUrl() {
  bool ios = engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer;
  return gatewayRoot + std::string(ios ? Defines::IOSResFolder : Defines::AndroidResFolder) + "/";
}

std::string MyAppInfo::appStoreUrl() {
  // The query value counts whole seconds of local wall-clock time; the link itself must not hold a
  // query yet.
  return fmt::format("{0}?r={1}", packageDownloadLink(), GKit::DateTimeToTimeStamp(DateTime::Now()));
}

std::string MyAppInfo::packageDownloadLink() { return GS_PACKAGE_DOWNLOAD_LINK; }
std::string MyAppInfo::crashReportAppId() { return GS_CRASH_REPORT_APP_ID; }
std::string MyAppInfo::buildAppVersion() { return GS_APP_VERSION; }

}  // namespace shell
