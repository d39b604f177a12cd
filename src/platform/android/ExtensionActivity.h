#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace android {

class JavaRuntime;

// This host's own implementation of the device extension class "com.larkspire.ane.ExtensionActivity":
// the static methods the shell calls through the Java layer, answered from this machine. What a desktop
// has no source for (a display cut-out, a SIM, a share sheet) is a setting of the host that tests set.
class ExtensionActivity {
 public:
  static constexpr const char* kClassName = "com.larkspire.ane.ExtensionActivity";

  // InvokeSystemShare's answers: 0 the sheet was shown, anything else a failure.
  static constexpr int32_t kShareShown = 0;
  static constexpr int32_t kShareFileMissing = 1;
  static constexpr int32_t kShareUnavailable = 2;  // nothing on this host can show a share sheet
  static constexpr int32_t kShareRefused = 3;      // the share sheet did not show the file

  // Shows a share sheet for a file; false when it could not.
  using ShareSheet = std::function<bool(const std::string& path, const std::string& title)>;

  struct Options {
    // The machine's identity, the secret the device identifiers are derived from.
    std::string machineIdPath = "/etc/machine-id";
    // Where the stand-in secret is kept when the machine has no identity; empty: the persistent storage
    // folder of the run.
    std::string storageFolder;
    std::string networkInterfacesFolder = "/sys/class/net";
  };

  // File, in the storage folder, of the random secret used in place of a missing machine identity.
  static constexpr const char* kSeedFileName = "device_seed";

  explicit ExtensionActivity(Options options) : options_(std::move(options)) {}
  ExtensionActivity() : ExtensionActivity(Options{}) {}

  // Defines the class in `runtime` with every method of the contract, calling `extension`.
  static void install(JavaRuntime& runtime, const std::shared_ptr<ExtensionActivity>& extension);

  // The same identifier on every run on this machine for the same channel, and not the machine's own
  // identity: a keyed hash of it (32 hex digits). None when neither the machine identity nor a stored
  // secret is available and no secret can be stored.
  std::optional<std::string> DeviceUDID(const std::string& channel);
  // 16 hex digits, derived like DeviceUDID.
  std::optional<std::string> AndroidID();
  // The first network interface's hardware address, or the placeholder "02:00:00:00:00:00" that Android
  // also reports when it hides the address.
  std::string MacAddress() const;
  std::string GetCountryFromSIM() const { return simCountry_; }
  // From the locale of the process (LC_ALL, LC_MESSAGES, then LANG): "en_GB.UTF-8" is country "GB", language "en".
  std::string Country() const;
  std::string Language() const;
  // This host has no modem: empty, as Android answers an app without the privileged phone permission.
  std::string IMEI() const { return {}; }
  void CopyToClipboard(const std::string& text) { clipboard_ = text; }
  // Asks the engine to quit: the frame loop stops after this frame and the process ends.
  void ForceQuit();
  bool IsNotchScreen() const { return notchHeight_ > 0; }
  int32_t GetNotchHeight() const { return notchHeight_; }
  // A desktop has no per-app settings page: the request is counted and logged as a warning.
  void ToSelfSetting();
  int32_t InvokeSystemShare(const std::string& path, const std::string& title);

  // Host side.
  const std::string& clipboard() const { return clipboard_; }
  void setNotchHeight(int32_t pixels) { notchHeight_ = pixels < 0 ? 0 : pixels; }
  void setSimCountry(std::string country) { simCountry_ = std::move(country); }
  void setShareSheet(ShareSheet sheet) { shareSheet_ = std::move(sheet); }
  int settingsPageRequests() const { return settingsPageRequests_; }

 private:
  std::optional<std::string> secret();
  std::optional<std::string> storedSeed(const std::string& folder);
  std::optional<std::string> keyedHash(const std::string& label, size_t hexDigits);

  Options options_;
  std::optional<std::string> secret_;
  std::string clipboard_;
  std::string simCountry_;
  int32_t notchHeight_ = 0;
  ShareSheet shareSheet_;
  int settingsPageRequests_ = 0;
};

}  // namespace android
