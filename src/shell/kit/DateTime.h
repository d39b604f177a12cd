#pragma once

#include <compare>
#include <cstdint>

namespace shell {

// A wall-clock date and time with millisecond precision and no time zone attached: "now" in local time
// and "now" in UTC are two different values of this type, as on the device's own clock.
class DateTime {
 public:
  constexpr DateTime() = default;
  static constexpr DateTime FromMillisecondsSinceEpoch(int64_t ms) { return DateTime(ms); }
  static DateTime Now();     // local wall clock
  static DateTime UtcNow();  // UTC wall clock
  static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

  constexpr int64_t millisecondsSinceEpoch() const { return ms_; }
  DateTime addSeconds(double seconds) const;
  int year() const;
  int month() const;
  int day() const;
  int hour() const;
  int minute() const;
  int second() const;

  friend constexpr bool operator==(DateTime, DateTime) = default;
  friend constexpr auto operator<=>(DateTime, DateTime) = default;

 private:
  constexpr explicit DateTime(int64_t ms) : ms_(ms) {}
  int64_t ms_ = 0;  // wall-clock milliseconds since 1970-01-01 00:00:00
};

}  // namespace shell
