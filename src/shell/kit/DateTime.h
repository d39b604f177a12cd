#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace shell {

// A wall-clock date and time in 100-nanosecond ticks with no time zone attached: "now" in local time
// and "now" in UTC are two different values of this type, as on the device's own clock.
class DateTime {
 public:
  static constexpr int64_t TicksPerMillisecond = 10'000;
  static constexpr int64_t TicksPerSecond = 10'000'000;
  static constexpr int64_t TicksPerDay = TicksPerSecond * 86'400;
  // Whole days from 0001-01-01 to 1970-01-01.
  static constexpr int64_t DaysTo1970 = 719'162;
  // 0001-01-01 00:00:00 and the last tick of 9999-12-31, the range of the calendar.
  static constexpr int64_t MinTicks = -DaysTo1970 * TicksPerDay;
  static constexpr int64_t MaxTicks = (3'652'059 - DaysTo1970) * TicksPerDay - 1;

  constexpr DateTime() = default;
  static constexpr DateTime FromTicksSinceEpoch(int64_t ticks) { return DateTime(ticks); }
  static constexpr DateTime FromMillisecondsSinceEpoch(int64_t ms) { return DateTime(ms * TicksPerMillisecond); }
  static DateTime Now();     // local wall clock
  static DateTime UtcNow();  // UTC wall clock
  // Calendar fields; none when a field is out of range (month 13, 30 February, hour 24, ...).
  static bool Valid(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);
  static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                            int millisecond = 0);

  constexpr int64_t ticksSinceEpoch() const { return ticks_; }
  // Rounded toward minus infinity.
  int64_t millisecondsSinceEpoch() const;
  // Whole days since 0001-01-01 (the time of day left out).
  int64_t dayNumber() const;
  // Kept within the calendar's range (see inRange).
  DateTime addSeconds(double seconds) const;
  // Whether `seconds` added stay within 0001-01-01 to 9999-12-31.
  bool inRange(double seconds) const;
  int year() const;
  int month() const;
  int day() const;
  int hour() const;
  int minute() const;
  int second() const;
  int millisecond() const;
  int dayOfWeek() const;  // 0 Sunday to 6 Saturday
  // "yyyy-MM-dd HH:mm:ss".
  std::string text() const;

  friend constexpr bool operator==(DateTime, DateTime) = default;
  friend constexpr auto operator<=>(DateTime, DateTime) = default;

 private:
  constexpr explicit DateTime(int64_t ticks) : ticks_(ticks) {}
  int64_t ticks_ = 0;  // wall-clock ticks since 1970-01-01 00:00:00
};

}  // namespace shell
