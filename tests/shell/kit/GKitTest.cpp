/*
 * Checks GKit's helpers for version numbers, times, text, ciphers, files and platform queries
 * against fixed expected values, mostly as tables of cases run through one loop. Helpers that can
 * fail return an empty optional, and several also write a reason to an error string, which loops
 * clear before each bad case so that an old message cannot pass for a new one. Some tests change
 * process-wide state, such as the server time offset, the device identifier with its cached key
 * and the Application settings, and reset it at their end so that later tests do not depend on the
 * order.
 */
#include "shell/kit/GKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "platform/engine/Application.h"
#include "shell/kit/PhoneKit.h"
#include "shell/kit/Utf16Units.h"
#include "support/TempDir.h"


using shell::DateTime;
using shell::GKit;

TEST(GKit, ParseIdentifierWeighsThreeParts) {
  struct Case {
    std::optional<std::string> text;
    int32_t expected;
  };
  // The parts weigh 1000000, 1000 and 1, so "1.2.3" is 1000000 + 2000 + 3. Missing parts count as
  // 0 and a fourth is ignored. Parts are not limited to 999, so "1.1000.0" gives the same number
  // as "2". No text and empty text are 0, not an error.
  const Case cases[] = {
      {std::nullopt, 0}, {"", 0},          {"1.2.3", 1002003},    {"2", 2000000},
      {"1.2", 1002000},  {"1.2.3.4", 1002003}, {"1.1000.0", 2000000}, {"0.0.7", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(GKit::ParseIdentifier(c.text), c.expected) << c.text.value_or("<none>");
}

TEST(GKit, ParseIdentifierGivesNoneForPartsThatAreNotPlainDigits) {
  // Nothing is trimmed and no sign is accepted, so a single stray character rejects the whole
  // text. The last entry is all digits but does not fit in 32 bits.
  for (const char* bad : {"1..2", "1.", "a.b.c", "1.2x", ".1", "1.-", " 1.2.3 ", "1.2.3 ", "+1", "-1", "1. 2",
                          "1.2.+3", "99999999999"})
    EXPECT_EQ(GKit::ParseIdentifier(std::string(bad)), std::nullopt) << bad;
}

TEST(GKit, TimeStampsAreWallClockSeconds) {
  EXPECT_EQ(GKit::DateTimeToTimeStamp(DateTime::FromParts(1970, 1, 1)), 0);
  // 20810 days and 10 hours after 1970-01-01, taken from the date's fields as written with no zone
  // applied.
  EXPECT_EQ(GKit::DateTimeToTimeStamp(DateTime::FromParts(2026, 12, 23, 10, 0, 0)), 1798020000);
  for (int32_t t : {0, 1, 86399, 1798020000, -5})
    EXPECT_EQ(GKit::DateTimeToTimeStamp(GKit::TimeStampToDateTime(t)), t);
  // Truncation toward zero, also before 1970.
  EXPECT_EQ(GKit::DateTimeToTimeStamp(DateTime::FromMillisecondsSinceEpoch(-1500)), -1);
  EXPECT_EQ(GKit::DateTimeToTimeStamp(DateTime::FromMillisecondsSinceEpoch(1999)), 1);
}

TEST(GKit, LocalNowCarriesTheZoneOffsetAndServerTimeAddsTheOffset) {
  // POSIX zone names have the sign reversed, so GMT-8 lies eight hours east of UTC. tzset() makes
  // the C library pick up the changed variable.
  setenv("TZ", "Etc/GMT-8", 1);  // UTC+8
  tzset();
  int64_t diff = DateTime::Now().millisecondsSinceEpoch() - DateTime::UtcNow().millisecondsSinceEpoch();
  // The two clocks are read one after the other, so the difference is 28,800,000 ms only to within
  // a tolerance.
  EXPECT_NEAR(static_cast<double>(diff), 8.0 * 3600 * 1000, 2000);
  GKit::serverTimeOffset = 100;
  EXPECT_NEAR(GKit::ServerTime(), GKit::DateTimeToTimeStamp(DateTime::Now()) + 100, 2);
  // The offset is static and would otherwise shift ServerTime() in later tests.
  GKit::serverTimeOffset = 0;
}

TEST(GKit, ParseIdentifierOfTheContentsVersions) {
  EXPECT_EQ(GKit::ParseIdentifier(std::string("10.0.1")), 10000001);
}

TEST(GKit, DaysCountCalendarDaysAndHoursCountWholeHours) {
  const DateTime lateNight = DateTime::FromParts(2026, 12, 31, 23, 59);
  const DateTime nextMorning = DateTime::FromParts(2027, 1, 1, 0, 1);
  // Two minutes apart but across midnight: one calendar day and no whole hour. Swapping the
  // arguments turns the sign of the day count.
  EXPECT_EQ(GKit::GetNaturalDaysCount(lateNight, nextMorning), 1);
  EXPECT_EQ(GKit::GetHoursCount(lateNight, nextMorning), 0);
  EXPECT_EQ(GKit::GetNaturalDaysCount(nextMorning, lateNight), -1);
  const DateTime start = DateTime::FromParts(2027, 1, 1, 10, 30);
  // 48 + 2 hours and 59 minutes gives 50, as the unfinished hour is dropped. The next case is -2.5
  // hours and gives -2.
  EXPECT_EQ(GKit::GetHoursCount(start, DateTime::FromParts(2027, 1, 3, 13, 29)), 50);  // 2 days 2 h 59 min
  EXPECT_EQ(GKit::GetHoursCount(start, DateTime::FromParts(2027, 1, 1, 8, 0)), -2);    // toward zero
  EXPECT_EQ(GKit::GetNaturalDaysCount(DateTime::FromParts(1, 1, 1), DateTime::FromParts(1970, 1, 1)),
            DateTime::DaysTo1970);
  // Before 1970 the day of a time is still the calendar day it lies on.
  EXPECT_EQ(GKit::GetNaturalDaysCount(DateTime::FromParts(1969, 12, 31, 23, 0), DateTime::FromParts(1970, 1, 1)), 1);
}

TEST(GKit, DateTimesStayWithinTheCalendar) {
  const DateTime d = DateTime::FromParts(2027, 1, 1);
  // 1e300 seconds is far beyond a 64-bit tick count, and converting such a double to an integer is
  // undefined, so the limit has to be applied before the conversion. NAN has no nearest limit and
  // leaves the time unchanged.
  EXPECT_EQ(d.addSeconds(1e300).ticksSinceEpoch(), DateTime::MaxTicks);
  EXPECT_EQ(d.addSeconds(-1e300).ticksSinceEpoch(), DateTime::MinTicks);
  EXPECT_EQ(d.addSeconds(NAN), d);
  EXPECT_EQ(DateTime::FromTicksSinceEpoch(DateTime::MaxTicks).year(), 9999);
  EXPECT_EQ(DateTime::FromTicksSinceEpoch(DateTime::MinTicks).text(), "0001-01-01 00:00:00");
  EXPECT_FALSE(DateTime::Valid(2027, 2, 29));
  EXPECT_TRUE(DateTime::Valid(2028, 2, 29));
  // The year 9999 is about 253 billion seconds after 1970, while an int32_t ends at 2,147,483,647.
  EXPECT_EQ(GKit::DateTimeToTimeStamp(DateTime::FromParts(9999, 1, 1)), INT32_MAX);  // saturates
}

TEST(GKit, IclockIsTheLowBitsOfUtcMilliseconds) {
  uint64_t before = static_cast<uint64_t>(DateTime::UtcNow().millisecondsSinceEpoch());
  uint32_t clock = GKit::iclock();
  uint64_t after = static_cast<uint64_t>(DateTime::UtcNow().millisecondsSinceEpoch()) + 1;
  EXPECT_GE(static_cast<uint32_t>(clock - static_cast<uint32_t>(before)), 0u);
  // The comparison uses unsigned differences rather than the raw values, so it still holds if the
  // low 32 bits wrap, about every 49.7 days, between the two readings.
  EXPECT_LE(static_cast<uint32_t>(clock - static_cast<uint32_t>(before)), static_cast<uint32_t>(after - before));
}

// "ab", two Chinese characters, one emoji outside the Basic Multilingual Plane, and mixtures.
TEST(GKit, DisplayLengthAndCutCountUtf16Units) {
  struct Case {
    const char* text;
    int32_t length;
  };
  // ASCII counts 1 and anything else counts 2 per UTF-16 unit. Two Chinese characters give 2 + 2,
  // and one emoji is a surrogate pair and also gives 4.
  const Case lengths[] = {{"", 0},
                          {"ab", 2},
                          {"\xe4\xbd\xa0\xe5\xa5\xbd", 4},
                          {"\xf0\x9f\x98\x80", 4},
                          {"a\xc3\xa9", 3},
                          {"\xff", 2},                // an invalid byte is one replacement character
                          {"\xed\xa0\x80", 2}};       // a lone surrogate is one code unit
  for (const auto& c : lengths) EXPECT_EQ(GKit::GetStringLength(c.text), c.length) << c.text;

  struct Cut {
    const char* text;
    int32_t length;
    const char* expected;
  };
  // A cut keeps whole characters while their summed length stays within the limit. With limit 3
  // the first Chinese character brings the sum to 2 and the second would make it 4, so only one is
  // kept.
  const Cut cuts[] = {
      {"abc", 1, "ab"},  // the limit never falls below 2
      {"abc", -5, "ab"},
      {"abc", 3, "abc"},
      {"\xe4\xbd\xa0\xe5\xa5\xbd", 3, "\xe4\xbd\xa0"},
      {"\xe4\xbd\xa0\xe5\xa5\xbd", 4, "\xe4\xbd\xa0\xe5\xa5\xbd"},
      {"a\xf0\x9f\x98\x80z", 4, "a"},  // the emoji weighs 4 and stays whole
      {"a\xf0\x9f\x98\x80z", 5, "a\xf0\x9f\x98\x80"},
      {"", 0, ""},
  };
  for (const auto& c : cuts) EXPECT_EQ(GKit::GetStringCut(c.text, c.length), c.expected) << c.text << " " << c.length;
}

// The length's fast walk against the character walk every other text operation uses, on random bytes
// biased toward the edges of UTF-8 (leads, continuations, overlongs, surrogates, the end of the text).
TEST(GKit, DisplayLengthAgreesWithTheCharacterWalkOnAnyBytes) {
  // The bytes sit on both sides of the decoder's limits: ed 9f is the last lead pair before the
  // surrogates and ed a0 the first inside them, while f4 8f is the last valid pair and f4 90 the
  // first beyond U+10FFFF.
  const unsigned char pieces[] = {'a', 0x7f, 0x80, 0xbf, 0xc0, 0xc1, 0xc2, 0xdf, 0xe0, 0xa0, 0xed, 0xef,
                                  0xf0, 0x90, 0xf4, 0x8f, 0xf5, 0xff, 0x9f};
  // A fixed seed makes a failing round come back on every run.
  uint32_t seed = 12345;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int size = static_cast<int>(seed % 40);
    for (int i = 0; i < size; ++i) {
      seed = seed * 1103515245u + 12345u;
      // The index comes from the upper bits because the low bits of this kind of generator repeat
      // after very short periods.
      text.push_back(static_cast<char>(pieces[(seed >> 16) % sizeof pieces]));
    }
    // The seed must also advance outside the inner loop. When seed % 40 is 0 that loop does not
    // run, and without this line all later rounds would test the same empty text.
    seed = seed * 1103515245u + 12345u;
    int64_t expected = 0;
    shell::Utf16Units::forEach(text, [&](const shell::Utf16Units::Char& c) {
      // units() is 1 or 2, so a character beyond ASCII adds 2 or 4.
      expected += c.codePoint < 0x80 ? 1 : 2 * c.units();
    });
    ASSERT_EQ(GKit::GetStringLength(text), expected) << testing::PrintToString(text);
  }
}

TEST(GKit, EscapesAndEmojiRulesWorkOnSurrogates) {
  EXPECT_EQ(GKit::EncodeNonAsciiCharacters("a\xc3\xa9"), "a\\u00e9");
  // U+1F600 less 0x10000 is 0xf600. Its upper ten bits are 0x3d and its lower ten 0x200, which
  // gives d83d and de00.
  EXPECT_EQ(GKit::EncodeNonAsciiCharacters("\xf0\x9f\x98\x80"), "\\ud83d\\ude00");
  EXPECT_EQ(GKit::EncodeNonAsciiCharacters("\xe4\xbd\xa0!"), "\\u4f60!");
  // A lone surrogate is escaped as it stands, while an invalid byte turns into U+FFFD.
  EXPECT_EQ(GKit::EncodeNonAsciiCharacters("\xed\xb0\x80\xff"), "\\udc00\\ufffd");

  // The filter doubles percent signs as well as dropping the emoji, so its output can be longer
  // than its input.
  EXPECT_EQ(GKit::FilterEmojiString("50%\xf0\x9f\x98\x80"), "50%%");
  EXPECT_EQ(GKit::FilterEmojiString("\xe4\xbd\xa0\xed\xa0\x80x"), "\xe4\xbd\xa0x");
  EXPECT_EQ(GKit::FilterEmojiString("a\xff"), "a\xef\xbf\xbd");  // what reaches the host as U+FFFD
  EXPECT_TRUE(GKit::StringHasEmoji("hi\xf0\x9f\x98\x80"));
  // Any surrogate counts as emoji, even an unpaired one. Characters within the Basic Multilingual
  // Plane, U+FFFD included, do not.
  EXPECT_TRUE(GKit::StringHasEmoji("\xed\xa0\x80"));
  EXPECT_FALSE(GKit::StringHasEmoji("\xe4\xbd\xa0\xc3\xa9\xff"));
}

TEST(GKit, FormatStrReplacesNumberedPlaceholders) {
  std::string error;
  EXPECT_EQ(GKit::FormatStr("{1}-{0}-{1}", {"a", "b"}, &error), "b-a-b");
  // Doubled braces are literal and are matched from the left: "{{" gives "{", then "{0}" gives
  // "v", then "}}" gives "}".
  EXPECT_EQ(GKit::FormatStr("{{{0}}} {{x}}", {"v"}, &error), "{v} {x}");
  // A positive width aligns right and a negative one left. The Chinese character counts as one
  // here, so three spaces are added, although GetStringLength would count it as 2.
  EXPECT_EQ(GKit::FormatStr("[{0,4}][{0,-4}]", {"\xe4\xbd\xa0"}, &error), "[   \xe4\xbd\xa0][\xe4\xbd\xa0   ]");
  EXPECT_EQ(GKit::FormatStr("{6}", {"0", "1", "2", "3", "4", "5", "6"}, &error), "6");
  std::string flood;
  // Together these ask for 200 * 99999, almost 20 million characters, so the total output must be
  // limited and not just one width.
  for (int i = 0; i < 200; ++i) flood += "{0,99999}";
  for (const char* bad : {"{1}", "{", "}", "{x}", "{0:N2}", "{0,}", "{0,9999999}", "{-1}", flood.c_str()}) {
    error.clear();
    EXPECT_EQ(GKit::FormatStr(bad, {"a"}, &error), std::nullopt) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

// Expected values computed with Python's hashlib, base64 and the cryptography package.
TEST(GKit, EncodeXYAppendsTheMiddleOfAnMd5) {
  EXPECT_EQ(GKit::EncodeXY("{\"uid\":1001,\"t\":\"a?b>\"}", "salt"), "eyJ1aWQiOjEwMDEsInQiOiJhP2I-In0c4909d5124f594a2");
  EXPECT_EQ(GKit::EncodeXY("\xe7\x8e\xa9\xe5\xae\xb6", "k"), "546p5a6273a9f7570dda52e6");
  // The text becomes URL-style Base64 without padding, so "YWJ+fg==" turns into "YWJ-fg". The last
  // 16 characters are hex digits 8 to 23 of the MD5.
  EXPECT_EQ(GKit::EncodeXY("ab~~", "x"), "YWJ-fge670389b34b7282e");
  EXPECT_EQ(GKit::EncodeXY("", ""), "8f00b204e9800998");
}

TEST(GKit, AesTextMatchesAnIndependentImplementation) {
  struct Case {
    const char* plain;
    const char* key;
    const char* cipher;
  };
  // Keys of 16, 24 and 32 bytes select AES-128, AES-192 and AES-256. Padding is added even when
  // the text already fills its blocks: 16 bytes encrypt to 32, and empty text still gives one
  // block of 16.
  const Case cases[] = {
      {"hello", "0123456789abcdef", "Z0x+8454yr2c7JwSWCOmOQ=="},
      {"\xe7\x8e\xa9\xe5\xae\xb6 emoji \xf0\x9f\x98\x80", "0123456789abcdef01234567",
       "BZtDrMf/Z+OJZ9jblnmJVdt3889NPvRBDr9iqh2jvPc="},
      {"", "0123456789abcdef0123456789abcdef", "iqNiQf3o3wVNwyXGxpW4ng=="},
      {"exactly16bytes!!", "0123456789abcdef0123456789abcdef", "BtFIsS4iqzMZ2TVt1fgY64qjYkH96N8FTcMlxsaVuJ4="},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(GKit::EncryptText(c.plain, c.key, &error), c.cipher) << c.plain;
    EXPECT_EQ(GKit::DecryptText(c.cipher, c.key, &error), c.plain) << c.plain;
  }
}

TEST(GKit, BadCipherInputIsAnErrorAndSafelyNone) {
  const std::string key = "0123456789abcdef";
  std::string error;
  EXPECT_EQ(GKit::EncryptText("x", "short", &error), std::nullopt);
  EXPECT_NE(error.find("16, 24 or 32"), std::string::npos) << error;
  struct Case {
    const char* data;
    const char* why;
  };
  // The reason tells the stage that failed. "AAAA" is valid Base64 but decodes to 3 bytes, less
  // than one block, and is reported as bad padding.
  const Case bad[] = {
      {"Z0x+8454yr2c7JwSWCOmOQ=", "not Base64"},    // length not a multiple of 4
      {"Z0x+8454yr2c7JwSWCOmOQ!=", "not Base64"},   // outside the alphabet
      {"Z0x=8454yr2c7JwSWCOmOQ==", "not Base64"},   // padding inside
      {"AAAAAAAAAAAAAAAAAAAAAA==", "bad padding"},  // decrypts to garbage padding
      {"AAAA", "bad padding"},                      // not whole blocks
  };
  for (const auto& c : bad) {
    error.clear();
    EXPECT_EQ(GKit::DecryptText(c.data, key, &error), std::nullopt) << c.data;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.data << ": " << error;
    // The safe variant takes no error string and gives the same empty result.
    EXPECT_EQ(GKit::DecryptTextSafely(c.data, key), std::nullopt) << c.data;
  }
  EXPECT_EQ(GKit::DecryptTextSafely("Z0x+8454yr2c7JwSWCOmOQ==", "wrong length key"), std::nullopt);
  EXPECT_EQ(GKit::DecryptTextSafely("Z0x+8454yr2c7JwSWCOmOQ==", key), "hello");
}

TEST(GKit, DeviceKeyPadsTheIdentifierWithTheFillerBytes) {
  // The key is built once and then kept, so any earlier one has to be dropped and the identifier
  // set before the first call.
  GKit::deviceCryptKey_.reset();
  shell::PhoneKit::udid = "dev\xc3\xa9-1";  // a non-ASCII byte reads as "?"
  const std::string& key = GKit::device32BitCryptKey();
  ASSERT_EQ(key.size(), 32u);
  EXPECT_EQ(key.substr(0, 7), "dev?" "?-1");
  // Each filler byte equals its own position, so byte 7 is 7 and byte 31 is 31.
  for (size_t i = 7; i < 32; ++i) EXPECT_EQ(static_cast<unsigned char>(key[i]), i) << i;
  shell::PhoneKit::udid = "another";
  EXPECT_EQ(GKit::device32BitCryptKey(), key) << "kept for the process";
  std::string error;
  auto cipher = GKit::EncryptText("secret", key, &error);
  ASSERT_TRUE(cipher) << error;
  EXPECT_EQ(GKit::DecryptText(*cipher, key, &error), "secret");
  // The reset waits until after the last use of key, which is a reference and may point into the
  // cached value.
  GKit::deviceCryptKey_.reset();
  shell::PhoneKit::udid.clear();
}

TEST(GKit, FilesAndPlatform) {
  testsupport::TempDir dir;
  const std::string nested = dir / "a/b/c";
  EXPECT_TRUE(GKit::CreateDirectory(nested));
  EXPECT_TRUE(GKit::CreateDirectory(nested));  // already there
  // ListFile must leave out the .meta file made here and the subfolder made next, and return bare
  // names without the folder.
  for (const char* name : {"one.txt", "two.png", "two.png.meta"}) std::ofstream(nested + "/" + name) << "x";
  std::filesystem::create_directory(nested + "/sub");
  auto names = GKit::ListFile(nested);
  // Directory entries come in no guaranteed order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"one.txt", "two.png"}));
  EXPECT_TRUE(GKit::ListFile(dir / "missing").empty());

  engine::Application::setPersistentDataPath(dir.path());
  // The path is returned with a trailing slash, so callers can append a file name directly.
  EXPECT_EQ(GKit::GetPersistentDataPath(), dir.path() + "/");
  using engine::RuntimePlatform;
  // The spelling "unkown" is the value the function returns, so code comparing against it must use
  // the same one.
  const std::pair<RuntimePlatform, const char*> platforms[] = {
      {RuntimePlatform::WindowsPlayer, "win"}, {RuntimePlatform::WindowsEditor, "win"},
      {RuntimePlatform::IPhonePlayer, "ios"},  {RuntimePlatform::Android, "android"},
      {RuntimePlatform::OSXPlayer, "unkown"},  {RuntimePlatform::OSXEditor, "unkown"},
      {RuntimePlatform::LinuxEditor, "unkown"}};
  for (auto [platform, name] : platforms) {
    engine::Application::setPlatform(platform);
    EXPECT_EQ(GKit::GetPlatformName(), name);
  }
  using engine::NetworkReachability;
  // The flags are Wi-Fi first, then reachable: a carrier connection is reachable without being
  // Wi-Fi.
  const std::tuple<NetworkReachability, bool, bool> networks[] = {
      {NetworkReachability::ReachableViaLocalAreaNetwork, true, true},
      {NetworkReachability::ReachableViaCarrierDataNetwork, false, true},
      {NetworkReachability::NotReachable, false, false}};
  for (auto [network, wifi, reachable] : networks) {
    engine::Application::setInternetReachability(network);
    EXPECT_EQ(GKit::IsPlayWithWifi(), wifi);
    EXPECT_EQ(GKit::IsNetworkReachable(), reachable);
  }
  const std::pair<engine::SystemLanguage, int32_t> languages[] = {{engine::SystemLanguage::English, 10},
                                                                  {engine::SystemLanguage::ChineseSimplified, 40},
                                                                  {engine::SystemLanguage::ChineseTraditional, 41},
                                                                  {engine::SystemLanguage::Vietnamese, 39},
                                                                  {engine::SystemLanguage::Unknown, 42}};
  for (auto [language, code] : languages) {
    engine::Application::setSystemLanguage(language);
    EXPECT_EQ(GKit::SystemLanguageCode(), code);
  }
  // The limit is exclusive: 1099 counts as low memory and 1100 does not.
  engine::Application::setSystemMemorySize(1099);
  EXPECT_TRUE(GKit::IsLowMemoryDevice());
  engine::Application::setSystemMemorySize(1100);
  EXPECT_FALSE(GKit::IsLowMemoryDevice());
  // Drops the faked platform, language, memory size and data path, whose folder belongs to the
  // TempDir that ends with this test.
  engine::Application::reset();
}
