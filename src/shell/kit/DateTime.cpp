/*
 * Converts between calendar fields and a single count of milliseconds since 1970. Only Now deals
 * with the time zone, by adding the local offset to the UTC count; after that nothing marks a
 * value as local or UTC, so compare only values from the same clock.
 */
#include "shell/kit/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace shell {
namespace {

using namespace std::chrono;

int64_t utcMillisecondsNow() {
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

year_month_day dateOf(int64_t ms) {
  // floor rounds towards the past, where a plain cast would round towards zero: -1 ms belongs to
  // 1969-12-31.
  return year_month_day{floor<days>(sys_time<milliseconds>(milliseconds(ms)))};
}

hh_mm_ss<milliseconds> timeOf(int64_t ms) {
  auto tp = sys_time<milliseconds>(milliseconds(ms));
  // Measured from the same floored day, so it is never negative: -1 ms gives 23:59:59.999.
  return hh_mm_ss<milliseconds>(tp - floor<days>(tp));
}

}  // namespace

DateTime DateTime::UtcNow() { return DateTime(utcMillisecondsNow()); }

DateTime DateTime::Now() {
  int64_t utc = utcMillisecondsNow();
  std::time_t secs = static_cast<std::time_t>(utc / 1000);
  std::tm local{};
  ::localtime_r(&secs, &local);
  // tm_gmtoff is in seconds east of UTC, daylight saving included: at UTC+2 it is 7200, which adds
  // 7200000 ms.
  return DateTime(utc + static_cast<int64_t>(local.tm_gmtoff) * 1000);
}

DateTime DateTime::FromParts(int y, int mo, int d, int h, int mi, int s) {
  // Fields are not checked. A day past the month's end rolls over (30 February 2023 becomes 2
  // March), as does hour 25, but the month must be 1 to 12.
  auto date = sys_days{std::chrono::year{y} / std::chrono::month{static_cast<unsigned>(mo)} /
                       std::chrono::day{static_cast<unsigned>(d)}};
  auto tp = date + hours{h} + minutes{mi} + seconds{s};
  return DateTime(duration_cast<milliseconds>(tp.time_since_epoch()).count());
}

DateTime DateTime::addSeconds(double s) const {
  // Rounds to the nearest millisecond: 1.2346 s adds 1235 ms. A negative `s` moves back.
  return DateTime(ms_ + static_cast<int64_t>(std::llround(s * 1000.0)));
}

int DateTime::year() const { return static_cast<int>(dateOf(ms_).year()); }
int DateTime::month() const { return static_cast<int>(static_cast<unsigned>(dateOf(ms_).month())); }
int DateTime::day() const { return static_cast<int>(static_cast<unsigned>(dateOf(ms_).day())); }
int DateTime::hour() const { return static_cast<int>(timeOf(ms_).hours().count()); }
int DateTime::minute() const { return static_cast<int>(timeOf(ms_).minutes().count()); }
int DateTime::second() const { return static_cast<int>(timeOf(ms_).seconds().count()); }

}  // namespace shell
