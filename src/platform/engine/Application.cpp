/*
 * Holds the run's settings in one static object that the Application accessors read and write. The
 * defaults probe the host through environment variables, /proc, uname and sysconf, so that work
 * happens on the first access and again at each reset. Setters store what they are given without
 * checking it, and access is not locked. Quit merely raises a flag; stopping is up to whoever
 * polls isQuitting.
 */
#include "platform/engine/Application.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace engine {
namespace {

// XDG_DATA_HOME wins, then the usual share folder under HOME, then a folder relative to the
// working directory. An empty variable counts as unset, so an empty XDG_DATA_HOME falls through to
// HOME.
std::string userDataFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/gameshell";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/gameshell";
  return "gameshell-data";
}

// The package's content lies in "package" beside the program.
std::string packageFolder() {
  // The error_code overload reports a failed read without throwing; the fallback is then relative
  // to the working directory. A program at /opt/app/shell gives /opt/app/package.
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "package";
  return (exe.parent_path() / "package").string();
}

// Joins the kernel name and the machine type, as in "Linux x86_64".
std::string hostDeviceModel() {
  utsname name{};
  if (::uname(&name) != 0) return "Unknown device";
  return std::string(name.sysname) + " " + name.machine;
}

int hostMemoryMegabytes() {
  long pages = ::sysconf(_SC_PHYS_PAGES);
  long pageSize = ::sysconf(_SC_PAGESIZE);
  // sysconf gives -1 for a value it cannot determine, which becomes 0 here. The product is formed
  // as long long because bytes overflow an int: 2097152 pages of 4096 bytes are 8589934592 bytes,
  // or 8192 megabytes.
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

SystemLanguage hostLanguage() {
  const char* value = nullptr;
  // This is the POSIX precedence for message language: LC_ALL overrides LC_MESSAGES, which
  // overrides LANG. Empty variables are skipped, and the first one filled decides alone, even if
  // its language has no entry below.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var); v && *v) {
      value = v;
      break;
    }
  if (!value) return SystemLanguage::English;
  std::string_view locale(value);
  // substr cuts the count to what is there, so a locale shorter than the prefix compares unequal
  // instead of reading past its end.
  auto is = [&](std::string_view prefix) { return locale.substr(0, prefix.size()) == prefix; };
  // These regions must be tested before plain "zh", which would match them as well: zh_TW.UTF-8
  // stops here, while zh_CN.UTF-8 goes on to Simplified.
  if (is("zh_TW") || is("zh_HK") || is("zh_MO")) return SystemLanguage::ChineseTraditional;
  if (is("zh")) return SystemLanguage::ChineseSimplified;
  struct Prefix {
    std::string_view code;
    SystemLanguage language;
  };
  static constexpr Prefix prefixes[] = {
      {"en", SystemLanguage::English},  {"fr", SystemLanguage::French},     {"de", SystemLanguage::German},
      {"id", SystemLanguage::Indonesian}, {"it", SystemLanguage::Italian},  {"ja", SystemLanguage::Japanese},
      {"ko", SystemLanguage::Korean},   {"pt", SystemLanguage::Portuguese}, {"ru", SystemLanguage::Russian},
      {"es", SystemLanguage::Spanish},  {"th", SystemLanguage::Thai},       {"tr", SystemLanguage::Turkish},
      {"vi", SystemLanguage::Vietnamese},
  };
  // Region and encoding play no part, so pt_BR.UTF-8 and pt_PT both give Portuguese.
  for (const auto& p : prefixes)
    if (is(p.code)) return p.language;
  return SystemLanguage::English;  // "C", "POSIX" and languages without an entry
}

// A field's initialiser is its default, and reset builds a new Settings, so a field added here is
// reset without further code.
struct Settings {
  // The shell is an Android client: that is the platform its content expects unless a run says otherwise.
  RuntimePlatform platform = RuntimePlatform::Android;
  int targetFrameRate = -1;
  std::string persistentDataPath = userDataFolder();
  std::string streamingAssetsPath = packageFolder();
  std::string version = "1.0.0";
  std::string identifier = "com.example.gameshell";
  std::string deviceModel = hostDeviceModel();
  int systemMemorySize = hostMemoryMegabytes();
  NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
  SystemLanguage language = hostLanguage();
  bool quitting = false;
};

// Built on the first call, which lets other static initialisers use Application regardless of the
// order they run in.
Settings& settings() {
  static Settings s;
  return s;
}

}  // namespace

RuntimePlatform Application::platform() { return settings().platform; }
void Application::setPlatform(RuntimePlatform platform) { settings().platform = platform; }

// Follows the platform setting, not the host: the default Android gives false, and setPlatform
// changes the answer at once.
bool Application::isEditor() {
  switch (settings().platform) {
    case RuntimePlatform::OSXEditor:
    case RuntimePlatform::WindowsEditor:
    case RuntimePlatform::LinuxEditor: return true;
    default: return false;
  }
}

bool Application::isMobilePlatform() {
  return settings().platform == RuntimePlatform::Android || settings().platform == RuntimePlatform::IPhonePlayer;
}

int Application::targetFrameRate() { return settings().targetFrameRate; }
void Application::setTargetFrameRate(int fps) { settings().targetFrameRate = fps; }

// The string getters return references into the shared settings, so a later setter or reset
// changes the text behind them; copy the string to keep the old value.
const std::string& Application::persistentDataPath() { return settings().persistentDataPath; }
void Application::setPersistentDataPath(std::string path) { settings().persistentDataPath = std::move(path); }
const std::string& Application::streamingAssetsPath() { return settings().streamingAssetsPath; }
void Application::setStreamingAssetsPath(std::string path) { settings().streamingAssetsPath = std::move(path); }

const std::string& Application::version() { return settings().version; }
void Application::setVersion(std::string version) { settings().version = std::move(version); }
const std::string& Application::identifier() { return settings().identifier; }
void Application::setIdentifier(std::string identifier) { settings().identifier = std::move(identifier); }
const std::string& Application::deviceModel() { return settings().deviceModel; }
void Application::setDeviceModel(std::string model) { settings().deviceModel = std::move(model); }
int Application::systemMemorySize() { return settings().systemMemorySize; }
void Application::setSystemMemorySize(int megabytes) { settings().systemMemorySize = megabytes; }

NetworkReachability Application::internetReachability() { return settings().reachability; }
void Application::setInternetReachability(NetworkReachability reachability) { settings().reachability = reachability; }
SystemLanguage Application::systemLanguage() { return settings().language; }
void Application::setSystemLanguage(SystemLanguage language) { settings().language = language; }

void Application::Quit() { settings().quitting = true; }
bool Application::isQuitting() { return settings().quitting; }

// Also clears the quit flag. The environment is read anew, so a HOME changed since the first
// access can move the persistent data path.
void Application::reset() { settings() = Settings{}; }

}  // namespace engine
