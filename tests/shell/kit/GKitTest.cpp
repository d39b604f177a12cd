/*
 * Checks the conversion of version texts to numbers, of dates to seconds and back, and the local
 * and server clocks. The server clock depends on a static offset, which has to be put back after
 * use.
 */
#include "shell/kit/GKit.h"

#include <gtest/gtest.h>


using shell::DateTime;
using shell::GKit;

TEST(GKit, ParseIdentifierWeighsThreeParts) {
  struct Case {
    std::optional<std::string> text;
    int32_t expected;
  };
  // The parts weigh 1000000, 1000 and 1. Missing parts count as 0 and a fourth is ignored. Parts
  // are not capped, so 1.1000.0 gives 1000000 + 1000 * 1000, the same as 2.
  const Case cases[] = {
      {std::nullopt, 0}, {"", 0},          {"1.2.3", 1002003},    {"2", 2000000},
      {"1.2", 1002000},  {"1.2.3.4", 1002003}, {"1.1000.0", 2000000}, {"0.0.7", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(GKit::ParseIdentifier(c.text), c.expected) << c.text.value_or("<none>");
}

TEST(GKit, ParseIdentifierGivesNoneForPartsThatAreNotPlainDigits) {
  // A malformed text gives no value, unlike a missing or empty one, which gives 0. The last text
  // has digits only but is too large.
  for (const char* bad : {"1..2", "1.", "a.b.c", "1.2x", ".1", "1.-", " 1.2.3 ", "1.2.3 ", "+1", "-1", "1. 2",
                          "1.2.+3", "99999999999"})
    EXPECT_EQ(GKit::ParseIdentifier(std::string(bad)), std::nullopt) << bad;
}

TEST(GKit, TimeStampsAreWallClockSeconds) {
  EXPECT_EQ(GKit::DateTimeToTimeStamp(DateTime::FromParts(1970, 1, 1)), 0);
  EXPECT_EQ(GKit::DateTimeToTimeStamp(DateTime::FromParts(2026, 12, 23, 10, 0, 0)), 1798020000);
  for (int32_t t : {0, 1, 86399, 1798020000, -5})
    EXPECT_EQ(GKit::DateTimeToTimeStamp(GKit::TimeStampToDateTime(t)), t);
  // Truncation toward zero, also before 1970.
  EXPECT_EQ(GKit::DateTimeToTimeStamp(DateTime::FromMillisecondsSinceEpoch(-1500)), -1);
  EXPECT_EQ(GKit::DateTimeToTimeStamp(DateTime::FromMillisecondsSinceEpoch(1999)), 1);
}

TEST(GKit, LocalNowCarriesTheZoneOffsetAndServerTimeAddsTheOffset) {
  // The sign in these zone names is reversed, so GMT-8 lies 8 hours ahead of UTC and the
  // difference is 28800000 ms.
  setenv("TZ", "Etc/GMT-8", 1);  // UTC+8
  tzset();
  int64_t diff = DateTime::Now().millisecondsSinceEpoch() - DateTime::UtcNow().millisecondsSinceEpoch();
  EXPECT_NEAR(static_cast<double>(diff), 8.0 * 3600 * 1000, 2000);
  GKit::serverTimeOffset = 100;
  EXPECT_NEAR(GKit::ServerTime(), GKit::DateTimeToTimeStamp(DateTime::Now()) + 100, 2);
  GKit::serverTimeOffset = 0;
}
