/*
 * Answers an Android activity's device and system calls on a desktop host, using files,
 * environment variables and host services. install() binds the Java method names to one shared
 * object. Both device identifiers come from keyedHash(), which hashes a label under the key from
 * secret(): the machine id if usable, otherwise a random seed kept in the storage folder. The key
 * is cached in secret_ once found, so the identifiers hold steady through a run.
 */
#include "platform/android/ExtensionActivity.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/android/JavaRuntime.h"
#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"

namespace android {
namespace {

// The seed is stored as text, two hex digits a byte, so a valid seed file holds 64 digits.
constexpr size_t kSeedBytes = 32;

std::string trimmed(std::string_view text) {
  // The parameter is unsigned because std::isspace() is undefined for negative values, which a
  // plain char can have for bytes above 127.
  const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return std::string(text);
}

bool isHex(std::string_view text, size_t length) {
  return text.size() == length &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

std::string hex(const unsigned char* bytes, size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0f];
  }
  return text;
}

// A machine identity as systemd writes it: 32 hex digits, not all zero.
std::optional<std::string> machineId(const std::string& path) {
  std::optional<std::string> bytes = engine::files::read(path);
  if (!bytes) return std::nullopt;
  std::string id = trimmed(*bytes);
  if (!isHex(id, 32) || id.find_first_not_of('0') == std::string::npos) return std::nullopt;
  return id;
}

// "en_GB.UTF-8@euro" -> {"en", "GB"}; no usable locale ("C", "POSIX", unset) -> {"en", ""}.
std::pair<std::string, std::string> localeParts() {
  std::string name;
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    // The first variable that is set and not empty wins, so LC_ALL overrides LC_MESSAGES, which
    // overrides LANG.
    const char* value = std::getenv(variable);
    if (value && *value) {
      name = value;
      break;
    }
  }
  name = name.substr(0, name.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return {"en", ""};
  // Without an underscore, find() gives npos and the whole name becomes the language: "eo" gives
  // {"eo", ""}, while "en_gb" gives {"en", "GB"}.
  const size_t underscore = name.find('_');
  std::string language = name.substr(0, underscore);
  std::string country = underscore == std::string::npos ? "" : name.substr(underscore + 1);
  std::transform(language.begin(), language.end(), language.begin(), [](unsigned char c) { return std::tolower(c); });
  std::transform(country.begin(), country.end(), country.begin(), [](unsigned char c) { return std::toupper(c); });
  return {language, country};
}

}  // namespace

void ExtensionActivity::install(JavaRuntime& runtime, const std::shared_ptr<ExtensionActivity>& extension) {
  // Every method holds the extension, so it lives as long as the runtime defines the class.
  const std::shared_ptr<ExtensionActivity>& e = extension;
  // Capturing e copies the shared_ptr even though e is a reference, so the lambdas do not depend
  // on the caller's own pointer.
  runtime.defineClass(kClassName)
      .define("DeviceUDID", [e](std::string channel) { return e->DeviceUDID(channel); })
      .define("MacAddress", [e] { return e->MacAddress(); })
      .define("AndroidID", [e] { return e->AndroidID(); })
      .define("GetCountryFromSIM", [e] { return e->GetCountryFromSIM(); })
      .define("Country", [e] { return e->Country(); })
      .define("Language", [e] { return e->Language(); })
      .define("IMEI", [e] { return e->IMEI(); })
      .define("CopyToClipboard", [e](std::string text) { e->CopyToClipboard(text); })
      .define("ForceQuit", [e] { e->ForceQuit(); })
      .define("IsNotchScreen", [e] { return e->IsNotchScreen(); })
      .define("GetNotchHeight", [e] { return e->GetNotchHeight(); })
      .define("ToSelfSetting", [e] { e->ToSelfSetting(); })
      .define("InvokeSystemShare",
              [e](std::string path, std::string title) { return e->InvokeSystemShare(path, title); });
}

std::optional<std::string> ExtensionActivity::DeviceUDID(const std::string& channel) {
  // The channel is part of the hashed text, so one machine has a different identifier for each
  // channel, and the prefix keeps these apart from the AndroidID label. Changing either text
  // changes identifiers already handed out.
  return keyedHash("DeviceUDID:" + channel, 32);
}

std::optional<std::string> ExtensionActivity::AndroidID() { return keyedHash("AndroidID", 16); }

std::optional<std::string> ExtensionActivity::keyedHash(const std::string& label, size_t hexDigits) {
  std::optional<std::string> key = secret();
  if (!key) return std::nullopt;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!HMAC(EVP_sha256(), key->data(), static_cast<int>(key->size()),
            reinterpret_cast<const unsigned char*>(label.data()), label.size(), digest, &length)) {
    engine::Debug::LogError("[ExtensionActivity.DeviceUDID] HMAC-SHA256 failed");
    return std::nullopt;
  }
  // SHA-256 gives 32 bytes, hence 64 digits, from which the callers take the first 32 or 16.
  // Asking for more than 64 would quietly return 64.
  return hex(digest, length).substr(0, hexDigits);
}

std::optional<std::string> ExtensionActivity::secret() {
  if (secret_) return secret_;
  // The order of the sources matters: on a host that has both, trying the stored seed first would
  // change its identifiers. A failure leaves secret_ empty, so the next call tries again.
  if ((secret_ = machineId(options_.machineIdPath))) return secret_;
  const std::string& folder =
      options_.storageFolder.empty() ? engine::Application::persistentDataPath() : options_.storageFolder;
  if (folder.empty()) {
    engine::Debug::LogError("[ExtensionActivity.DeviceUDID] no machine id and no persistent storage folder");
    return std::nullopt;
  }
  secret_ = storedSeed(folder);
  return secret_;
}

std::optional<std::string> ExtensionActivity::storedSeed(const std::string& folder) {
  const std::string path = engine::files::join(folder, kSeedFileName);
  if (std::optional<std::string> stored = engine::files::read(path)) {
    std::string seed = trimmed(*stored);
    // The stored seed counts when exactly 64 hex digits remain after trimming. Anything else falls
    // through to a new seed, and the identifiers change with it.
    if (isHex(seed, kSeedBytes * 2)) return seed;
    engine::Debug::LogWarning("[ExtensionActivity.DeviceUDID] {0} is damaged; making a new device seed", path);
  }
  unsigned char bytes[kSeedBytes];
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    engine::Debug::LogError("[ExtensionActivity.DeviceUDID] no random bytes for a device seed");
    return std::nullopt;
  }
  std::string seed = hex(bytes, sizeof bytes);
  std::error_code ec;
  // The result in ec is not examined, because a folder that could not be made shows up as a failed
  // write below, where it is reported.
  std::filesystem::create_directories(folder, ec);
  std::string error;
  if (!engine::files::writeAtomic(path, seed, &error)) {
    // An identifier that is not stored would change on the next run, which is worse than none.
    engine::Debug::LogError("[ExtensionActivity.DeviceUDID] cannot store the device seed {0}: {1}", path, error);
    return std::nullopt;
  }
  return seed;
}

std::string ExtensionActivity::MacAddress() const {
  std::vector<std::filesystem::path> interfaces;
  std::error_code ec;
  // With an error code, a folder that cannot be opened gives an empty loop instead of an
  // exception, and the fixed address at the end is returned.
  for (const auto& entry : std::filesystem::directory_iterator(options_.networkInterfacesFolder, ec)) {
    if (entry.path().filename() != "lo") interfaces.push_back(entry.path());
  }
  // Directory order is unspecified, so sorting keeps the choice repeatable: with eth0 and wlan0
  // both usable, eth0 is taken.
  std::sort(interfaces.begin(), interfaces.end());
  for (const auto& folder : interfaces) {
    std::optional<std::string> bytes = engine::files::read((folder / "address").string());
    if (!bytes) continue;
    std::string address = trimmed(*bytes);
    // Six pairs of digits and five separators make 17 characters; the length is the one thing
    // checked about the format. An interface with an all-zero address is passed over for the next.
    if (address.size() == 17 && address != "00:00:00:00:00:00") return address;
  }
  // Android gives apps this same constant when they may not see the real address.
  return "02:00:00:00:00:00";
}

// The country is empty when the locale names none, whereas the language falls back to "en" if no
// usable locale is set.
std::string ExtensionActivity::Country() const { return localeParts().second; }

std::string ExtensionActivity::Language() const { return localeParts().first; }

void ExtensionActivity::ForceQuit() { engine::Application::Quit(); }

void ExtensionActivity::ToSelfSetting() {
  ++settingsPageRequests_;
  engine::Debug::LogWarning("[ExtensionActivity.ToSelfSetting] this host has no system settings page");
}

int32_t ExtensionActivity::InvokeSystemShare(const std::string& path, const std::string& title) {
  std::error_code ec;
  // A directory or a path that cannot be examined also counts as missing, without an exception.
  // This test comes before the one for a share sheet, so a missing file gets the same code on
  // hosts with and without one.
  if (!std::filesystem::is_regular_file(path, ec)) {
    engine::Debug::LogWarning("[ExtensionActivity.InvokeSystemShare] no file at {0}", path);
    return kShareFileMissing;
  }
  if (!shareSheet_) {
    engine::Debug::LogWarning("[ExtensionActivity.InvokeSystemShare] nothing on this host can show a share sheet");
    return kShareUnavailable;
  }
  return shareSheet_(path, title) ? kShareShown : kShareRefused;
}

}  // namespace android
