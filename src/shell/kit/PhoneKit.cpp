/*
 * Gives the shell and Lua one interface to the device. Operations that need the Java layer test
 * the platform first and then call a static method of the extension class through callExtension;
 * off Android they return a fixed value, do nothing or turn to the engine. The state kept between
 * calls is the cached udid and the back-key callback, while tracking requests are handed on to
 * ATTAuth.
 */
#include "shell/kit/PhoneKit.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/android/JavaClass.h"
#include "platform/android/Permission.h"
#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "shell/kit/ATTAuth.h"
#include "shell/kit/DateTime.h"

namespace shell {
namespace {

constexpr const char* kChannel = "larkspire";

bool onAndroid() { return engine::Application::platform() == engine::RuntimePlatform::Android; }

// A new class handle for every call, as the engine's bridge is used.
template <class R, class... A>
R callExtension(const char* method, const A&... args) {
  // orThrow turns a failed call into an exception, so callers get either a result or a throw. They
  // must have checked onAndroid() before coming here.
  return android::JavaClass(PhoneKit::androidNativeClass).callStatic<R>(method, args...).orThrow();
}

std::optional<std::string> extensionText(const char* method, const char* elsewhere) {
  // Off Android a text is present even when it is empty, so none can only mean that the extension
  // returned null. `elsewhere` must not be null.
  if (!onAndroid()) return std::string(elsewhere);
  return callExtension<std::optional<std::string>>(method);
}

}  // namespace

const std::string PhoneKit::androidNativeClass = "com.larkspire.ane.ExtensionActivity";

std::optional<std::string> PhoneKit::DeviceUDID() {
  if (!udid.empty()) return udid;
  std::optional<std::string> id = DeviceUDID(kChannel);
  // Only a non-empty identifier is cached; after none or an empty one, the next call asks the
  // extension again.
  if (id && !id->empty()) udid = *id;
  return id;
}

// Neither reads nor fills the udid cache, so each call on Android goes to the extension.
std::optional<std::string> PhoneKit::DeviceUDID(const std::string& channel) {
  if (!onAndroid()) return std::string();
  return callExtension<std::optional<std::string>>("DeviceUDID", channel);
}

std::string PhoneKit::IDFA(const std::string& /*channel*/) { return onAndroid() ? "todo android" : "editor"; }

std::optional<std::string> PhoneKit::MacAddress() { return extensionText("MacAddress", "editor"); }

std::optional<std::string> PhoneKit::AndroidID() { return extensionText("AndroidID", "editor"); }

std::optional<std::string> PhoneKit::GetCountryFromSIM() { return extensionText("GetCountryFromSIM", ""); }

std::optional<std::string> PhoneKit::Country() { return extensionText("Country", "CN"); }

std::optional<std::string> PhoneKit::Language() { return extensionText("Language", "editor"); }

std::optional<std::string> PhoneKit::IMEI() { return extensionText("IMEI", "editor"); }

std::string PhoneKit::DeviceModel() { return engine::Application::deviceModel(); }

void PhoneKit::CopyToClipboard(const std::string& text) {
  if (onAndroid()) callExtension<void>("CopyToClipboard", text);
}

void PhoneKit::NSLog(const std::string& /*text*/) {}

bool PhoneKit::RequestAppRate() { return false; }

void PhoneKit::RegistAndroidBackKey(std::function<void()> callback) { androidBackKey = std::move(callback); }

void PhoneKit::ForceQuit() {
  if (onAndroid()) callExtension<void>("ForceQuit");
  else engine::Application::Quit();
}

// The && keeps the extension from being called off Android.
bool PhoneKit::HasNotch() { return onAndroid() && callExtension<bool>("IsNotchScreen"); }

int32_t PhoneKit::GetNotchHeight() { return onAndroid() ? callExtension<int32_t>("GetNotchHeight") : 0; }

void PhoneKit::ToSelfSetting() {
  if (onAndroid()) callExtension<void>("ToSelfSetting");
  else engine::Debug::LogWarning("[PhoneKit.ToSelfSetting] no system settings page on this platform");
}

// A double holds whole numbers exactly up to 2^53, far above the present count of about 1.7 *
// 10^12, so no millisecond is lost.
double PhoneKit::GetAccurateTimeMS() { return static_cast<double>(DateTime::UtcNow().millisecondsSinceEpoch()); }

void PhoneKit::InvokeSystemShare(const std::string& path, const std::string& title,
                                 std::function<void(bool)> callback) {
  std::error_code ec;
  // With the error_code overload a file system error does not throw; it yields false and is
  // treated like a missing file.
  if (!std::filesystem::exists(path, ec)) {
    if (callback) callback(false);
    return;
  }
  if (!onAndroid()) return;
  // Code 0 means success. The callback runs before this function returns, and not at all if the
  // extension call throws.
  const int32_t code = callExtension<int32_t>("InvokeSystemShare", path, title);
  if (callback) callback(code == 0);
}

int32_t PhoneKit::GetIOSATTState() {
  if (engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer) {
    return ATTAuth::GetAppTrackingAuthorizationStatus();
  }
  return -1;
}

// Off iOS the callback gets -1 before this function returns. On iOS the answer is left to ATTAuth,
// so a caller must not wait for it.
void PhoneKit::RequestIOSATTState(std::function<void(int32_t)> callback) {
  if (engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer) {
    ATTAuth::RequestTrackingAuthorizationWithCompletionHandler([callback = std::move(callback)](int32_t status) {
      if (callback) callback(status);
    });
    return;
  }
  if (callback) callback(-1);
}

bool PhoneKit::IsAndroidPermissionGainted(const std::string& permission) {
  return !onAndroid() || android::Permission::HasUserAuthorizedPermission(permission);
}

// Reports no outcome; read it afterwards through IsAndroidPermissionGainted.
void PhoneKit::RequestAndroidPermission(const std::string& permission) {
  if (onAndroid()) android::Permission::RequestUserPermission(permission);
}

}  // namespace shell
