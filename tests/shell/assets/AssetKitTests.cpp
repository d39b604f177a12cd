/*
 * Pins down the exact results of the asset helpers: digests, checksums and string hashes against
 * fixed values, folder tests on path strings, and reading and writing of files in a temporary
 * folder. Failures are expected as an empty optional or false, mostly with a log line, so those
 * cases keep a LogCapture alive around the call. The hash values are exact expectations: a change
 * in how text is turned into bytes or code units shows up here as a different number.
 */
#include "shell/assets/AssetKit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "platform/engine/Files.h"
#include "shell/assets/Crc32.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace shell {
namespace {

using testsupport::LogCapture;
using testsupport::TempDir;

// A failed ASSERT returns from this helper only, so the calling test carries on and its own checks
// then fail too.
void writeFile(const std::string& path, std::string_view bytes) {
  ASSERT_TRUE(engine::files::writeAtomic(path, bytes));
}

TEST(AssetKitMd5Sum, GivesLowerCaseHexOfTheUtf8Bytes) {
  EXPECT_EQ(AssetKit::Md5Sum(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(AssetKit::Md5Sum("abc"), "900150983cd24fb0d6963f7d28e17f72");
  // Two UTF-8 bytes go into the digest; hashing the single Latin-1 byte 0xE9 would give another
  // value.
  EXPECT_EQ(AssetKit::Md5Sum("\xC3\xA9"), "66ddcd97cfdeabb2f6fb8a999b4bc76f");  // "é"
  const std::uint8_t bytes[] = {'a', 'b', 'c'};
  EXPECT_EQ(AssetKit::Md5Sum(std::span<const std::uint8_t>(bytes)), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(AssetKitComputeFileChecksum, EqualsCrc32OfTheWholeFileAcrossBlocks) {
  TempDir dir;
  writeFile(dir / "digits", "123456789");
  writeFile(dir / "empty", "");
  // The odd length cannot be a multiple of any even block size, so the last read is short.
  std::string large(1'000'003, '\0');  // several blocks and a short last one
  // A fixed seed makes the content the same on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (char& c : large) c = static_cast<char>(random());
  writeFile(dir / "large", large);

  EXPECT_EQ(AssetKit::ComputeFileChecksum(dir / "digits"), 0xCBF43926u);
  EXPECT_EQ(AssetKit::ComputeFileChecksum(dir / "digits"), 0xCBF43926u) << "each run starts from the seed";
  EXPECT_EQ(AssetKit::ComputeFileChecksum(dir / "empty"), 0u);
  EXPECT_EQ(AssetKit::ComputeFileChecksum(dir / "large"), Crc32::Compute(large));
}

TEST(AssetKitComputeFileChecksum, MissingFileGivesNothingAndAnError) {
  TempDir dir;
  LogCapture log;
  EXPECT_EQ(AssetKit::ComputeFileChecksum(dir / "absent"), std::nullopt);
  EXPECT_TRUE(log.containsError("[AssetKit.ComputeFileChecksum]"));
  // The path exists but is a directory, which must give nullopt just as a missing file does.
  EXPECT_EQ(AssetKit::ComputeFileChecksum(dir.path()), std::nullopt) << "a folder has no checksum";
}

TEST(AssetKitCrcHash, CountsEveryNonAsciiCharacterAsOneQuestionMark) {
  EXPECT_EQ(AssetKit::CrcHash("123456789"), 0xCBF43926u);
  // The text overload replaces a whole character, not each byte: two bytes of ï become one '?', so
  // both sides hash five characters.
  EXPECT_EQ(AssetKit::CrcHash("na\xC3\xAFve"), AssetKit::CrcHash("na?ve"));     // ï, two bytes
  EXPECT_EQ(AssetKit::CrcHash("\xE4\xB8\x96"), AssetKit::CrcHash("?"));         // 世, three bytes
  EXPECT_EQ(AssetKit::CrcHash("x\xF0\x9F\x98\x80y"), AssetKit::CrcHash("x?y"));  // an emoji, four bytes
  EXPECT_EQ(AssetKit::CrcHash("na?ve"), 0x0830475Du);
  const std::uint8_t raw[] = {0xC3, 0xAF};
  // The span overload hashes the bytes as they are, without the '?' replacement that text gets.
  EXPECT_EQ(AssetKit::CrcHash(std::span<const std::uint8_t>(raw)), Crc32::Compute(std::string_view("\xC3\xAF")));
}

TEST(AssetKitHashString, IsFnv1aOverUtf16CodeUnitsWithTheTopBitCleared) {
  struct Case {
    const char* text;
    std::int32_t hash;
  };
  // The empty string shows the cleared bit: the FNV-1a start value 0x811C9DC5 loses its top bit
  // and becomes 0x011C9DC5. For "a" the full hash 0xE40C292C becomes 0x640C292C.
  const Case cases[] = {
      {"", 0x011C9DC5},
      {"a", 0x640C292C},
      {"hello", 0x4F9F2CAB},
      {"\xC3\xA9", 0x6C0B6C44},                       // é, below U+0100: its Latin-1 byte
      {"\xE2\x82\xAC", 0x293E2C4B},                   // €, one 16-bit unit XORed whole
      {"\xF0\x9F\x98\x80", 0x4B31C4B8},               // an emoji: a surrogate pair
      {"Hello, \xE4\xB8\x96\xE7\x95\x8C", 0x66C85065},  // Hello, 世界
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AssetKit::HashString(c.text), c.hash) << c.text;
    // With the top bit cleared the signed result cannot be negative.
    EXPECT_GE(AssetKit::HashString(c.text), 0);
  }
}

TEST(AssetKitIsInFolder, TellsChildrenFromSiblingsAndTheFolderItself) {
  struct Case {
    const char* child;
    const char* parent;
    bool inside;
  };
  // The cases cover three rules: a match must end at a separator, so "a/bc" is not in "a/b"; both
  // slash directions are equal; and ".." is resolved first, so "a/b/../c" counts as "a/c". The
  // last row shows that the parent must match from the start of the full path, not somewhere
  // inside it.
  const Case cases[] = {
      {"a/b/c", "a/b", true},
      {"a/b/c/d.txt", "a/b", true},
      {"a/bc", "a/b", false},
      {"a/b", "a/b", false},
      {"a/b/c", "a/b/", false},  // a parent with a trailing slash never matches
      {"a\\b\\c", "a/b", true},
      {"a/b/c", "a\\b", true},
      {"a/b/../b/c", "a/b", true},
      {"a/b/../c", "a/b", false},
      {"/x/a/b", "a/b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(AssetKit::IsInFolder(c.child, c.parent), c.inside) << c.child << " in " << c.parent;
  std::string cwd = std::filesystem::current_path().string();
  EXPECT_TRUE(AssetKit::IsInFolder("x", cwd)) << "a relative child is taken from the working folder";
}

TEST(AssetKitLoadFromStreamingAssets, ReadsPathsAndFileUrls) {
  TempDir dir;
  // The first three bytes are the UTF-8 byte-order mark, so the text and byte readers must return
  // different results for this one file.
  writeFile(dir / "checklist", "\xEF\xBB\xBF{}");
  writeFile(dir / "with space", "x");

  EXPECT_EQ(AssetKit::LoadTextFromStreamingAssets(dir / "checklist"), "{}") << "the text drops the byte-order mark";
  EXPECT_EQ(AssetKit::LoadBytesFromStreamingAssets(dir / "checklist"), "\xEF\xBB\xBF{}");
  // The / operator binds tighter than +, so the full path is built first and the scheme is put in
  // front of it.
  EXPECT_EQ(AssetKit::LoadBytesFromStreamingAssets("file://" + dir / "checklist"), "\xEF\xBB\xBF{}");
  // Covers two URL details at once: the localhost host part is dropped and %20 is decoded to the
  // space in the file name.
  EXPECT_EQ(AssetKit::LoadTextFromStreamingAssets("file://localhost" + dir / "with%20space"), "x");
  EXPECT_EQ(AssetKit::LoadTextFromStreamingAssets(dir / "missing"), std::nullopt);
  EXPECT_EQ(AssetKit::LoadBytesFromStreamingAssets("file://" + dir / "missing"), std::nullopt);

  // A folder where the file should be reports a length that no file has: refused, never allocated.
  std::filesystem::create_directories(dir / "folder/inside");
  LogCapture log;
  EXPECT_EQ(AssetKit::LoadTextFromStreamingAssets(dir / "folder"), std::nullopt);
  EXPECT_TRUE(log.containsError(dir / "folder" + " is not a regular file"));
}

TEST(AssetKitLoadFromStreamingAssets, RefusesOtherSchemes) {
  LogCapture log;
  EXPECT_EQ(AssetKit::LoadTextFromStreamingAssets("http://127.0.0.1:1/checklist"), std::nullopt);
  EXPECT_TRUE(log.containsError("unsupported address http://127.0.0.1:1/checklist"));
}

TEST(AssetKitSerializeToFile, WritesIndentedJsonThenCallsOnComplete) {
  TempDir dir;
  rapidjson::Document document(rapidjson::kObjectType);
  document.AddMember("name", "hero", document.GetAllocator());
  document.AddMember("level", 3, document.GetAllocator());
  int completed = 0;
  // The callback adds to a counter rather than setting a flag, so a second call would be noticed.
  ASSERT_TRUE(AssetKit::SerializeToFile(document, dir / "a.json", [&] { ++completed; }));
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(engine::files::read(dir / "a.json"), "{\n    \"name\": \"hero\",\n    \"level\": 3\n}");

  ASSERT_TRUE(AssetKit::SerializeToFile(
      [](AssetKit::JsonWriter& w) {
        w.StartArray();
        // The largest 32-bit unsigned value would come out as -1 if it were written as a signed
        // int.
        w.Uint(4294967295u);
        w.EndArray();
      },
      dir / "b.json"));
  EXPECT_EQ(engine::files::read(dir / "b.json"), "[\n    4294967295\n]");
}

TEST(AssetKitSerializeToFile, FailureLeavesTheFileAndSkipsOnComplete) {
  TempDir dir;
  LogCapture log;
  bool completed = false;
  rapidjson::Value value(1);
  // The parent folder does not exist, and SerializeToFile must fail rather than create it.
  EXPECT_FALSE(AssetKit::SerializeToFile(value, dir / "missing-folder/a.json", [&] { completed = true; }));
  EXPECT_TRUE(log.containsError("[AssetKit.SerializeToFile]"));

  writeFile(dir / "c.json", "old");
  // The object is opened and never closed, so the JSON is incomplete. The old content must
  // survive, which means the target cannot be touched before the value is known to be complete.
  EXPECT_FALSE(AssetKit::SerializeToFile([](AssetKit::JsonWriter& w) { w.StartObject(); }, dir / "c.json",
                                         [&] { completed = true; }))
      << "an unfinished value is not written";
  EXPECT_FALSE(completed);
  EXPECT_EQ(engine::files::read(dir / "c.json"), "old");
}

// A file of 32 MB or more is hashed in segments on several threads; the result must still be the
// CRC-32 of the whole file.
TEST(AssetKitComputeFileChecksum, LargeFileHashedInSegmentsEqualsCrc32OfTheWhole) {
  TempDir dir;
  // The size is 50,331,655 bytes: 48 MiB plus 7, so the segments cannot all be equal and the
  // combining step has to use the real length of the last one.
  std::string large((48u << 20) + 7, '\0');  // three segments, the last one longer than the others
  std::mt19937_64 random(9);
  // Fills eight bytes at a time for speed; the last 7 bytes do not make up a whole word and stay
  // zero.
  for (std::size_t i = 0; i + 8 <= large.size(); i += 8) {
    std::uint64_t word = random();
    std::memcpy(&large[i], &word, 8);
  }
  writeFile(dir / "large", large);
  EXPECT_EQ(AssetKit::ComputeFileChecksum(dir / "large"), Crc32::Compute(large));
}

}  // namespace
}  // namespace shell
