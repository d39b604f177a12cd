#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace shell {

// The phone itself, for the shell and the Lua content: device identifier, country and language, notch,
// clipboard, share sheet, settings page, forced quit, back key, runtime permissions and the iOS tracking
// state. On Android most operations call the device extension class through the Java layer; elsewhere
// they return fixed values so that the game runs in the editor too.
//
// Texts from the extension are none when it returns null. A failed extension call (the method threw, or
// is missing) is thrown as android::JavaException, which Lua sees as a Lua error. Main thread only.
class PhoneKit {
 public:
  static const std::string androidNativeClass;
  // The device identifier once one was not empty; kept for the whole process, restarts included.
  static inline std::string udid;
  // The Android back-key callback. It lives here so that the kit does not depend on the boot: the boot
  // component reads it on the back key and clears it when the game is torn down.
  static inline std::function<void()> androidBackKey;

  // The cached identifier of the channel "larkspire" (see udid); empty off Android.
  static std::optional<std::string> DeviceUDID();
  static std::optional<std::string> DeviceUDID(const std::string& channel);
  static std::string IDFA(const std::string& channel);
  static std::optional<std::string> MacAddress();
  static std::optional<std::string> AndroidID();
  static std::optional<std::string> GetCountryFromSIM();
  static std::optional<std::string> Country();
  static std::optional<std::string> Language();
  static std::optional<std::string> IMEI();
  static std::string DeviceModel();
  static void CopyToClipboard(const std::string& text);
  static void NSLog(const std::string& text);
  static bool RequestAppRate();
  // Replaces the back-key callback; an empty one removes it.
  static void RegistAndroidBackKey(std::function<void()> callback);
  static void ForceQuit();
  // Off Android there is no Java layer: no notch, and no settings page to open.
  static bool HasNotch();
  static int32_t GetNotchHeight();
  static void ToSelfSetting();
  // Whole milliseconds since 1970-01-01 00:00:00 UTC.
  static double GetAccurateTimeMS();
  // Calls back false for a missing file (on every platform); on Android, whether the share sheet showed
  // the file; elsewhere, with a file, not at all. The callback may be empty.
  static void InvokeSystemShare(const std::string& path, const std::string& title, std::function<void(bool)> callback);
  static int32_t GetIOSATTState();
  static void RequestIOSATTState(std::function<void(int32_t)> callback);
  // Off Android there are no runtime permissions: every one is granted and a request does nothing.
  static bool IsAndroidPermissionGainted(const std::string& permission);
  static void RequestAndroidPermission(const std::string& permission);
};

}  // namespace shell
