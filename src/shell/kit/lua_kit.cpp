#include "shell/kit/lua_kit.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/luavm/Class.h"
#include "platform/luavm/Function.h"
#include "shell/kit/ATTAuth.h"
#include "shell/kit/lua_gkit.h"
#include "shell/kit/PhoneKit.h"

namespace shell {
namespace {

// Lua functions reach the kit as plain callbacks; a nil stays an empty callback.
template <class... A>
std::function<void(A...)> callback(luavm::Function<void(A...)> f) {
  // Without this test a nil would be wrapped in a non-empty std::function, and the kit's own `if
  // (callback)` checks would let the call through.
  if (!f) return nullptr;
  // The lambda owns the Lua function, which therefore stays referenced until the kit lets go of
  // the callback.
  return [f = std::move(f)](A... args) { f(args...); };
}

// Passing nil from Lua clears the stored back-key callback, because callback() then gives an empty
// one.
void registAndroidBackKey(luavm::Function<void()> f) { PhoneKit::RegistAndroidBackKey(callback(std::move(f))); }

void invokeSystemShare(const std::string& path, const std::string& title, luavm::Function<void(bool)> f) {
  PhoneKit::InvokeSystemShare(path, title, callback(std::move(f)));
}

void requestIOSATTState(luavm::Function<void(int32_t)> f) { PhoneKit::RequestIOSATTState(callback(std::move(f))); }

// Goes straight to ATTAuth without PhoneKit's platform test, so unlike requestIOSATTState it does
// not answer -1 off iOS.
void requestTrackingAuthorization(luavm::Function<void(int32_t)> f) {
  ATTAuth::RequestTrackingAuthorizationWithCompletionHandler(callback(std::move(f)));
}

using Text = std::optional<std::string>;

}  // namespace

void registerKitClasses() {
  describeGKit();
  describeProfileClasses();

  luavm::Class<PhoneKit>("PhoneKit")
      .staticProperty<&PhoneKit::androidNativeClass>("androidNativeClass")
      .function<static_cast<Text (*)()>(&PhoneKit::DeviceUDID)>("DeviceUDID")
      .function<static_cast<Text (*)(const std::string&)>(&PhoneKit::DeviceUDID)>("DeviceUDID")
      .function<&PhoneKit::IDFA>("IDFA")
      .function<&PhoneKit::MacAddress>("MacAddress")
      .function<&PhoneKit::AndroidID>("AndroidID")
      .function<&PhoneKit::GetCountryFromSIM>("GetCountryFromSIM")
      .function<&PhoneKit::Country>("Country")
      .function<&PhoneKit::Language>("Language")
      .function<&PhoneKit::IMEI>("IMEI")
      .function<&PhoneKit::DeviceModel>("DeviceModel")
      .function<&PhoneKit::CopyToClipboard>("CopyToClipboard")
      .function<&PhoneKit::NSLog>("NSLog")
      .function<&PhoneKit::RequestAppRate>("RequestAppRate")
      .function<&registAndroidBackKey>("RegistAndroidBackKey")
      .function<&PhoneKit::ForceQuit>("ForceQuit")
      .function<&PhoneKit::HasNotch>("HasNotch")
      .function<&PhoneKit::GetNotchHeight>("GetNotchHeight")
      .function<&PhoneKit::ToSelfSetting>("ToSelfSetting")
      .function<&PhoneKit::GetAccurateTimeMS>("GetAccurateTimeMS")
      .function<&invokeSystemShare>("InvokeSystemShare")
      .function<&PhoneKit::GetIOSATTState>("GetIOSATTState")
      .function<&requestIOSATTState>("RequestIOSATTState")
      .function<&PhoneKit::IsAndroidPermissionGainted>("IsAndroidPermissionGainted")
      .function<&PhoneKit::RequestAndroidPermission>("RequestAndroidPermission");

  luavm::Class<ATTAuth>("ATTAuth")
      .constructor<>()
      .function<&ATTAuth::GetAppTrackingAuthorizationStatus>("GetAppTrackingAuthorizationStatus")
      .function<&requestTrackingAuthorization>("RequestTrackingAuthorizationWithCompletionHandler")
      .method<&ATTAuth::GetAuthorizationStatus>("GetAuthorizationStatus");
}

}  // namespace shell
