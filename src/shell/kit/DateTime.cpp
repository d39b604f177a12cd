/*
 * Derives calendar fields, clock fields and day numbers from one signed tick count. Values before
 * 1970 are negative, so days are split off by floor division, which keeps the time of day from 0
 * up to just under one day.
 */
#include "shell/kit/DateTime.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <ctime>

namespace shell {
namespace {

using namespace std::chrono;
using Ticks = duration<int64_t, std::ratio<1, 10'000'000>>;

// Plain division rounds toward zero; one is taken off when there is a remainder and the signs
// differ, so floorDiv(-1, 10) is -1, not 0.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

int64_t utcTicksNow() { return duration_cast<Ticks>(system_clock::now().time_since_epoch()).count(); }

year_month_day dateOf(int64_t ticks) { return year_month_day{sys_days{days{floorDiv(ticks, DateTime::TicksPerDay)}}}; }

// One tick before 1970 lies in day -1 and gives TicksPerDay - 1, which reads as 23:59:59.999.
int64_t timeOfDay(int64_t ticks) { return ticks - floorDiv(ticks, DateTime::TicksPerDay) * DateTime::TicksPerDay; }

}  // namespace

DateTime DateTime::UtcNow() { return DateTime(utcTicksNow()); }

DateTime DateTime::Now() {
  int64_t utc = utcTicksNow();
  std::time_t secs = static_cast<std::time_t>(floorDiv(utc, TicksPerSecond));
  std::tm local{};
  ::localtime_r(&secs, &local);
  // tm_gmtoff is the offset in seconds east of UTC at this moment, daylight saving included: two
  // hours east adds 7200 seconds.
  return DateTime(utc + static_cast<int64_t>(local.tm_gmtoff) * TicksPerSecond);
}

bool DateTime::Valid(int y, int mo, int d, int h, int mi, int s, int ms) {
  if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
      s > 59 || ms < 0 || ms > 999)
    return false;
  // The length of the month is left to ok(), leap years included: 2024-02-29 passes and 2023-02-29
  // does not.
  auto date = std::chrono::year{y} / std::chrono::month{static_cast<unsigned>(mo)} /
              std::chrono::day{static_cast<unsigned>(d)};
  return date.ok();
}

// Checks nothing itself; the fields must be ones that Valid accepts.
DateTime DateTime::FromParts(int y, int mo, int d, int h, int mi, int s, int ms) {
  auto date = sys_days{std::chrono::year{y} / std::chrono::month{static_cast<unsigned>(mo)} /
                       std::chrono::day{static_cast<unsigned>(d)}};
  auto tp = date + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
  return DateTime(duration_cast<Ticks>(tp.time_since_epoch()).count());
}

int64_t DateTime::millisecondsSinceEpoch() const { return floorDiv(ticks_, TicksPerMillisecond); }

int64_t DateTime::dayNumber() const { return floorDiv(ticks_, TicksPerDay) + DaysTo1970; }

DateTime DateTime::addSeconds(double s) const {
  double ticks = static_cast<double>(ticks_) + std::round(s * static_cast<double>(TicksPerSecond));
  // NaN fails both comparisons below and would reach the integer cast, which is undefined for it.
  if (std::isnan(ticks)) return *this;
  // Compared as doubles, clamped as integers: the last tick has no exact double.
  if (ticks >= static_cast<double>(MaxTicks)) return DateTime(MaxTicks);
  if (ticks <= static_cast<double>(MinTicks)) return DateTime(MinTicks);
  return DateTime(static_cast<int64_t>(ticks));
}

bool DateTime::inRange(double s) const {
  double ticks = static_cast<double>(ticks_) + std::round(s * static_cast<double>(TicksPerSecond));
  // The upper bound is strict because MaxTicks as a double rounds up to the first tick of year
  // 10000. NaN gives false.
  return ticks >= static_cast<double>(MinTicks) && ticks < static_cast<double>(MaxTicks);
}

int DateTime::year() const { return static_cast<int>(dateOf(ticks_).year()); }
int DateTime::month() const { return static_cast<int>(static_cast<unsigned>(dateOf(ticks_).month())); }
int DateTime::day() const { return static_cast<int>(static_cast<unsigned>(dateOf(ticks_).day())); }
int DateTime::hour() const { return static_cast<int>(timeOfDay(ticks_) / (TicksPerSecond * 3600)); }
// Whole minutes of the day, less the full hours: 05:07 is 307 minutes, and 307 % 60 is 7.
int DateTime::minute() const { return static_cast<int>(timeOfDay(ticks_) / (TicksPerSecond * 60) % 60); }
int DateTime::second() const { return static_cast<int>(timeOfDay(ticks_) / TicksPerSecond % 60); }
int DateTime::millisecond() const { return static_cast<int>(timeOfDay(ticks_) / TicksPerMillisecond % 1000); }
int DateTime::dayOfWeek() const {
  return static_cast<int>(weekday{sys_days{days{floorDiv(ticks_, TicksPerDay)}}}.c_encoding());
}

std::string DateTime::text() const {
  return fmt::format("{0:04}-{1:02}-{2:02} {3:02}:{4:02}:{5:02}", year(), month(), day(), hour(), minute(), second());
}

}  // namespace shell
