#include "shell/kit/GKit.h"

#include <charconv>
#include <cmath>

namespace shell {
namespace {

// A part in plain decimal digits; from_chars takes no sign (other than "-") and no spaces.
std::optional<int32_t> parsePart(std::string_view part) {
  if (part.empty() || part.front() == '-') return std::nullopt;
  int32_t value = 0;
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
  return value;
}

}  // namespace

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
  return static_cast<int32_t>(total);
}

int32_t GKit::DateTimeToTimeStamp(DateTime d) {
  double seconds = static_cast<double>(d.millisecondsSinceEpoch()) / 1000.0;
  return static_cast<int32_t>(std::trunc(seconds));
}

DateTime GKit::TimeStampToDateTime(int32_t t) {
  return DateTime::FromMillisecondsSinceEpoch(static_cast<int64_t>(t) * 1000);
}

uint32_t GKit::iclock() {
  return static_cast<uint32_t>(static_cast<uint64_t>(DateTime::UtcNow().millisecondsSinceEpoch()));
}

int32_t GKit::ServerTime() { return DateTimeToTimeStamp(DateTime::Now()) + serverTimeOffset; }

}  // namespace shell
