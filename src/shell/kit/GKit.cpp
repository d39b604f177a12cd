/*
 * Implements the version, clock, file and platform queries of GKit. The time functions rest on
 * DateTime ticks and narrow the result to 32 bits, each with its own rounding. The only state used
 * here is serverTimeOffset, which a process-state hook sets back to 0.
 */
#include "shell/kit/GKit.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/engine/ProcessState.h"
#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"

namespace shell {
namespace {

// A part in plain decimal digits; from_chars takes no sign (other than "-") and no spaces.
std::optional<int32_t> parsePart(std::string_view part) {
  if (part.empty() || part.front() == '-') return std::nullopt;
  int32_t value = 0;
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  // Reading must reach the end of the part: "12a" stops at "a" and is refused, as is 2147483648,
  // which does not fit.
  if (ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
  return value;
}

// The limits are tested before the cast, since converting a double outside the int32 range is
// undefined. Fractions drop toward zero, so -1.5 gives -1.
int32_t truncated(double value) {
  value = std::trunc(value);
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

// "1.2.3" gives 1000000 + 2000 + 3 = 1002003, and "1.2" gives 1002000 because missing parts count
// as 0. An empty part, as in "1..3" or "1.", gives none.
std::optional<int32_t> GKit::ParseIdentifier(const std::optional<std::string>& version) {
  if (!version || version->empty()) return 0;
  std::string_view text = *version;
  static constexpr int32_t weights[] = {1000000, 1000, 1};
  uint32_t total = 0;  // no range check, by design: wraps like the 32-bit arithmetic it mirrors
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    size_t dot = text.find('.', start);
    std::string_view part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    std::optional<int32_t> value = parsePart(part);
    if (!value) return std::nullopt;
    total += static_cast<uint32_t>(*value) * static_cast<uint32_t>(weights[i]);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
    if (i == 2) break;  // parts beyond the third are ignored
  }
  // A wrapped total may come out negative: "3000" sums to 3000000000 and returns -1294967296.
  return static_cast<int32_t>(total);
}

// Dates beyond the 32-bit range stay at its limit, so anything after 2038-01-19 03:14:07 gives
// 2147483647.
int32_t GKit::DateTimeToTimeStamp(DateTime d) {
  return truncated(static_cast<double>(d.ticksSinceEpoch()) / static_cast<double>(DateTime::TicksPerSecond));
}

DateTime GKit::TimeStampToDateTime(int32_t t) {
  return DateTime::FromTicksSinceEpoch(static_cast<int64_t>(t) * DateTime::TicksPerSecond);
}

// The value wraps about every 49.7 days, so two readings are to be compared by their unsigned
// difference.
uint32_t GKit::iclock() {
  // Milliseconds rounded half to even, as a 64-bit count whose low 32 bits are the clock.
  double ms = std::nearbyint(static_cast<double>(DateTime::UtcNow().ticksSinceEpoch()) /
                             static_cast<double>(DateTime::TicksPerMillisecond));
  // Goes through 64 bits because the count is far beyond 32 bits, and a direct cast from such a
  // double is undefined.
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(ms)));
}

// From 23:59 to 00:01 the next day counts as 1; an `end` on an earlier day gives a negative
// number.
int32_t GKit::GetNaturalDaysCount(DateTime start, DateTime end) {
  return static_cast<int32_t>(end.dayNumber() - start.dayNumber());
}

// Rounds toward zero both ways: 1 h 59 min gives 1, and the same span backwards gives -1.
int32_t GKit::GetHoursCount(DateTime start, DateTime end) {
  constexpr int64_t ticksPerHour = DateTime::TicksPerSecond * 3600;
  return static_cast<int32_t>((end.ticksSinceEpoch() - start.ticksSinceEpoch()) / ticksPerHour);
}

// Starts from the local wall clock, not UTC, so serverTimeOffset has to be measured against that
// same clock.
int32_t GKit::ServerTime() { return DateTimeToTimeStamp(DateTime::Now()) + serverTimeOffset; }

bool GKit::CreateDirectory(const std::string& path) {
  std::error_code ec;
  // An existing folder succeeds without any attempt to create it; otherwise missing parents are
  // created too.
  if (std::filesystem::is_directory(path, ec)) return true;
  std::filesystem::create_directories(path, ec);
  if (ec) {
    engine::Debug::LogError("[GKit.CreateDirectory] cannot create {0}: {1}", path, ec.message());
    return false;
  }
  return true;
}

// The order is whatever the file system yields, so callers that need a fixed order must sort.
std::vector<std::string> GKit::ListFile(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return names;
  size_t found = 0;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    // A failure midway ends the listing and keeps the names collected so far.
    if (ec) break;
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    ++found;
    std::string name = it->path().filename().string();
    if (!name.ends_with(".meta")) names.push_back(std::move(name));
  }
  // `found` includes the ".meta" files, so the logged count can exceed the number of names
  // returned.
  engine::Debug::Log("[GKit.ListFile] {0} files in {1}", found, folder);
  return names;
}

// Ends with a slash, so callers append a relative name directly.
std::string GKit::GetPersistentDataPath() { return engine::Application::persistentDataPath() + "/"; }

std::string GKit::GetPlatformName() {
  using engine::RuntimePlatform;
  switch (engine::Application::platform()) {
    case RuntimePlatform::WindowsPlayer:
    case RuntimePlatform::WindowsEditor:
      return "win";
    case RuntimePlatform::IPhonePlayer:
      return "ios";
    case RuntimePlatform::Android:
      return "android";
    default:
      return "unkown";
  }
}

int32_t GKit::SystemLanguageCode() {
  // The content's language codes; the engine knows fewer languages than the list has.
  using engine::SystemLanguage;
  switch (engine::Application::systemLanguage()) {
    case SystemLanguage::ChineseSimplified: return 40;
    case SystemLanguage::ChineseTraditional: return 41;
    case SystemLanguage::English: return 10;
    case SystemLanguage::French: return 14;
    case SystemLanguage::German: return 15;
    case SystemLanguage::Indonesian: return 20;
    case SystemLanguage::Italian: return 21;
    case SystemLanguage::Japanese: return 22;
    case SystemLanguage::Korean: return 23;
    case SystemLanguage::Portuguese: return 28;
    case SystemLanguage::Russian: return 30;
    case SystemLanguage::Spanish: return 34;
    case SystemLanguage::Thai: return 36;
    case SystemLanguage::Turkish: return 37;
    case SystemLanguage::Vietnamese: return 39;
    case SystemLanguage::Unknown: return 42;
  }
  // Reached only for a value outside the listed ones, which gets the same code as Unknown.
  return 42;
}

bool GKit::IsPlayWithWifi() {
  return engine::Application::internetReachability() == engine::NetworkReachability::ReachableViaLocalAreaNetwork;
}

bool GKit::IsNetworkReachable() {
  return engine::Application::internetReachability() != engine::NetworkReachability::NotReachable;
}

bool GKit::IsLowMemoryDevice() { return engine::Application::systemMemorySize() < 1100; }

namespace {
// The server clock offset a run set.
[[maybe_unused]] const bool resetJoined = engine::ProcessState::join("kit.GKit", engine::ProcessState::Stage::Shell, [] {
  // The offset is a static member and would otherwise carry over into the next run in the same
  // process.
  GKit::serverTimeOffset = 0;
});
}  // namespace

}  // namespace shell
