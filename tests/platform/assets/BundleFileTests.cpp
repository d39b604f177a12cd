/*
 * Tests bundle files from the writer to unloading. A bundle is a prefix, the bundle's name in
 * UTF-16, followed by a zip archive, so a reader must be given the prefix length as its offset.
 * Most cases write a real bundle into a temporary directory, sometimes damage its bytes, then open
 * it through AssetBundle or the lower-level BundleArchive and compare the results or the error
 * text. Asynchronous opens finish only while the test drains main-thread work, which drainUntil
 * does.
 */
#include <gtest/gtest.h>

#include "AssetTestSupport.h"
#include "platform/assets/AssetBundle.h"
#include "platform/assets/BundleArchive.h"
#include "platform/assets/BundlePrefix.h"
#include "platform/assets/BundleWriter.h"
#include "platform/assets/TextAsset.h"
#include "platform/engine/Files.h"
#include "support/LogCapture.h"

namespace {

using assettest::drainUntil;
using assettest::writeBundle;
using engine::AssetBundle;
using engine::BundlePrefix;
using engine::BundleWriter;

// Rewrites the uncompressed size that the archive's headers (the entry's local header and its directory
// record) give `entry`, as a damaged or hostile bundle would.
void claimSize(std::string& file, const std::string& entry, uint32_t size) {
  // Writes the four bytes lowest first, as zip stores numbers: 2000 (0x7D0) becomes D0 07 00 00.
  // It overwrites in place, so the offsets recorded in the archive stay right.
  auto put = [&](size_t at) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>((size >> (8 * i)) & 0xff);
  };
  // In a local header the uncompressed size is at byte 22 and the name starts at byte 30. The name
  // check also passes over signatures that belong to other entries.
  for (size_t at = file.find("PK\3\4"); at != std::string::npos; at = file.find("PK\3\4", at + 4))
    if (file.compare(at + 30, entry.size(), entry) == 0) put(at + 22);
  // The directory record has more fields before these, which moves the size to byte 24 and the
  // name to byte 46. Both copies are changed so that they agree with each other.
  for (size_t at = file.find("PK\1\2"); at != std::string::npos; at = file.find("PK\1\2", at + 4))
    if (file.compare(at + 46, entry.size(), entry) == 0) put(at + 24);
}

// Bytes that do not compress: a text entry of them is stored at about its own size.
std::string noise(size_t size, uint32_t seed) {
  std::string out(size, '\0');
  for (auto& c : out) {
    // Unsigned arithmetic wraps, so a seed gives the same text on each call, and a test can build
    // the expected content again instead of keeping it.
    seed = seed * 1664525u + 1013904223u;
    // The letter comes from the top eight bits, since the low bits of such a generator repeat
    // after short periods.
    c = static_cast<char>('a' + (seed >> 24) % 26);
  }
  return out;
}

TEST(BundlePrefix, IsTheNameInUtf16LittleEndian) {
  EXPECT_EQ(BundlePrefix::length("bgm01"), 10u);
  // The length is passed because the text holds zero bytes, at which a plain C string would end.
  EXPECT_EQ(BundlePrefix::bytes("ab"), std::string("a\0b\0", 4));
  EXPECT_EQ(BundlePrefix::length("日本"), 4u);                       // two BMP characters
  EXPECT_EQ(BundlePrefix::bytes("日"), std::string("\xE5\x65", 2));  // U+65E5
  EXPECT_EQ(BundlePrefix::length("\xF0\x9F\x98\x80"), 4u);           // U+1F600 is a surrogate pair
  // The pair is D83D DE00, and each half is stored with its low byte first.
  EXPECT_EQ(BundlePrefix::bytes("\xF0\x9F\x98\x80"), std::string("\x3D\xD8\x00\xDE", 4));
  // The literal is split because a hex escape takes in as many hex digits as follow, and b is one.
  // Three code units of two bytes make 6.
  EXPECT_EQ(BundlePrefix::length("a\xFF"
                                 "b"),
            6u);  // a stray byte is one U+FFFD
  EXPECT_EQ(BundlePrefix::length(""), 0u);
}

TEST(BundleWriter, SameEntriesGiveIdenticalBytesWhateverTheOrder) {
  BundleWriter first("ui_main");
  first.add("assets/bundledres/b.txt", "bee");
  // This name differs in case from its counterpart in the second writer, so equal bytes also show
  // that names are stored in one case.
  first.add("Assets/BundledRes/A.txt", std::string(5000, 'a'));
  first.add("assets/bundledres/c.png", "not really a png");
  BundleWriter second("ui_main");
  second.add("assets/bundledres/c.png", "not really a png");
  second.add("assets/bundledres/b.txt", "bee");
  second.add("assets/bundledres/a.txt", std::string(5000, 'a'));

  auto a = first.build();
  auto b = second.build();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  // Seven characters of two bytes each give a prefix of 14 bytes.
  EXPECT_EQ(a->substr(0, 14), BundlePrefix::bytes("ui_main"));

  // The first local header follows the prefix: its DOS time and date are the fixed 1980-01-01 00:00.
  std::string header = a->substr(14, 30);
  EXPECT_EQ(header.substr(0, 4), std::string("PK\x03\x04", 4));
  // The time is 0. The date 0x0021 packs year 0 after 1980, month 1 (1 << 5) and day 1.
  EXPECT_EQ(header.substr(10, 4), std::string("\x00\x00\x21\x00", 4));
}

TEST(BundleWriter, RefusesUnsafeEntryNames) {
  testsupport::LogCapture log;
  BundleWriter writer("b");
  // Covers an empty name, an absolute path, a parent step, an empty segment, a backslash, a
  // current-directory step and a name ending in a slash.
  for (const char* bad : {"", "/abs.txt", "a/../b.txt", "a//b.txt", "a\\b.txt", "./a.txt", "dir/"}) {
    EXPECT_FALSE(writer.add(bad, "x")) << bad;
  }
  EXPECT_TRUE(writer.add("a/b.txt", "x"));
  // Refused names leave no entry behind, so only the good one counts.
  EXPECT_EQ(writer.size(), 1u);
  EXPECT_TRUE(log.containsError("BundleWriter: refused entry name"));
}

TEST(AssetBundle, OpensAtTheOffsetOfItsNameAndListsLowerCasedEntries) {
  testsupport::TempDir dir;
  auto file = writeBundle(dir, "bgm01",
                          {{"Assets/BundledRes/Sound/Theme.txt", "la la"},
                           {"assets/bundledres/scene/town.scene", R"({"type":"Scene","name":"Town"})"}});
  EXPECT_EQ(file.offset, 10u);
  auto bundle = AssetBundle::LoadFromFile(file.path, file.offset);
  ASSERT_TRUE(bundle);
  // Scenes are listed apart from the other assets, so each list holds just one of the two entries.
  EXPECT_EQ(bundle->GetAllAssetNames(), std::vector<std::string>{"assets/bundledres/sound/theme.txt"});
  EXPECT_EQ(bundle->GetAllScenePaths(), std::vector<std::string>{"assets/bundledres/scene/town.scene"});
  ASSERT_EQ(bundle->scenes().size(), 1u);
  // The name comes from the scene document, with its capital letter, and not from the lower-cased
  // path.
  EXPECT_EQ(bundle->scenes()[0].name, "Town");
  EXPECT_TRUE(bundle->Contains("ASSETS/BUNDLEDRES/sound/THEME.txt"));
  EXPECT_TRUE(bundle->Contains("Sound/Theme.txt"));  // relative to the bundled-resources root
  EXPECT_FALSE(bundle->Contains("assets/bundledres/sound/other.txt"));

  auto text = bundle->LoadAsset<engine::TextAsset>("Assets/BundledRes/Sound/Theme.txt");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "la la");
}

TEST(AssetBundle, FailsWithAReasonForBadFiles) {
  testsupport::TempDir dir;
  auto good = writeBundle(dir, "bgm01", {{"assets/bundledres/a.txt", "a"}});
  std::string bytes = *engine::files::read(good.path);
  // Six bytes end inside the 10-byte prefix, while the next file ends exactly where its archive
  // should begin.
  engine::files::writeAtomic(dir / "short", bytes.substr(0, 6));
  engine::files::writeAtomic(dir / "prefix-only", bytes.substr(0, 10));
  engine::files::writeAtomic(dir / "not-zip", std::string(10, 'x') + "this is no archive at all, just text");
  // A zip ends with a directory end record of at least 22 bytes, so losing 8 bytes breaks that
  // record and the archive cannot be located.
  engine::files::writeAtomic(dir / "cut", bytes.substr(0, bytes.size() - 8));

  struct Case {
    std::string path;
    uint64_t offset;
    std::string reason;
  };
  std::vector<Case> cases = {
      {dir / "missing", 10, "file not found"},
      {dir / "short", 10, "ends before its archive"},
      {dir / "prefix-only", 10, "ends before its archive"},
      {dir / "not-zip", 10, "Not a zip archive"},
      {dir / "cut", 10, "Not a zip archive"},
      {good.path, 4, "Not a zip archive"},  // wrong offset: the prefix is not part of the archive
      {dir.path(), 0, "not a file"},
  };
  testsupport::LogCapture log;
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(AssetBundle::LoadFromFile(c.path, c.offset, &error)) << c.path;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.path << ": " << error;

    // The asynchronous path must fail with the same reason, kept on the request instead of an out
    // parameter.
    auto request = AssetBundle::LoadFromFileAsync(c.path, c.offset);
    ASSERT_TRUE(drainUntil([&] { return request->isDone(); }));
    EXPECT_FALSE(request->assetBundle());
    EXPECT_NE(request->error().find(c.reason), std::string::npos) << c.path << ": " << request->error();
  }
  EXPECT_TRUE(log.contains("AssetBundle.LoadFromFile: "));
}

TEST(BundleArchive, EntrySizesAreCheckedAgainstWhatIsStoredBeforeTheyAreRead) {
  testsupport::TempDir dir;
  const std::string root = "assets/bundledres/";
  auto made = writeBundle(dir, "hostile", {{root + "claims.txt", "hello"},
                                           {root + "bomb.txt", std::string(24 << 20, 0)},
                                           {root + "short.txt", noise(1000, 7)},
                                           {root + "fine.txt", noise(3000, 9)}});
  std::string file = *engine::files::read(made.path);
  // Five stored characters now claim 1 GiB, which must be refused before a buffer of that size is
  // made. The bomb entry needs no change: its 24 MiB of zeros are real but compress to very
  // little.
  claimSize(file, root + "claims.txt", 1u << 30);
  // Twice the true size is believable for the stored bytes, so this entry passes the first check
  // and is caught when reading yields only 1000 bytes.
  claimSize(file, root + "short.txt", 2000);
  ASSERT_TRUE(engine::files::writeAtomic(made.path, file));
  auto archive = engine::BundleArchive::open(made.path, made.offset, nullptr);
  ASSERT_TRUE(archive);
  struct Case {
    const char* entry;
    const char* error;
  } cases[] = {
      {"claims.txt", "claims 1073741824 bytes from"},
      {"bomb.txt", "claims 25165824 bytes from"},
      {"short.txt", "entry assets/bundledres/short.txt is truncated: 1000 of 2000 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    std::string error;
    EXPECT_FALSE(archive->read(root + c.entry, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // A failure must not be explained with a text that says there was none.
    EXPECT_EQ(error.find("No error"), std::string::npos) << error;
  }
  std::string error;
  // The refusals above leave the archive usable for an honest entry.
  EXPECT_EQ(archive->read(root + "fine.txt", &error).value_or(""), noise(3000, 9)) << error;
}

TEST(BundleArchive, OneLoadReadsWithinItsByteBudget) {
  testsupport::TempDir dir;
  const std::string root = "assets/bundledres/";
  auto made = writeBundle(dir, "greedy", {{root + "a.txt", noise(600 << 10, 1)},
                                          {root + "b.txt", noise(600 << 10, 2)},
                                          {root + "c.txt", noise(1000, 3)}});
  auto archive = engine::BundleArchive::open(made.path, made.offset, nullptr);
  ASSERT_TRUE(archive);
  // The budget is 1048576 bytes. Reading a.txt takes 614400 and leaves 434176, too little for
  // b.txt but enough for the 1000 bytes of c.txt.
  engine::BundleArchive::ReadBudget budget{1 << 20};
  std::string error;
  EXPECT_TRUE(archive->read(root + "a.txt", &error, &budget)) << error;
  EXPECT_FALSE(archive->read(root + "b.txt", &error, &budget)) << "past the load's budget";
  EXPECT_NE(error.find("b.txt needs 614400 bytes, more than the 434176 left of this load's budget"), std::string::npos)
      << error;
  EXPECT_TRUE(archive->read(root + "c.txt", &error, &budget)) << "what fits is still read: " << error;
  EXPECT_TRUE(archive->read(root + "b.txt", &error)) << "a load of its own has a budget of its own: " << error;
}

TEST(AssetBundle, OpensAsynchronouslyOnALaterMainThreadStep) {
  testsupport::TempDir dir;
  auto file = writeBundle(dir, "async", {{"assets/bundledres/a.txt", "A"}});
  auto request = AssetBundle::LoadFromFileAsync(file.path, file.offset);
  EXPECT_FALSE(request->isDone());
  bool notified = false;
  // Registered before any main-thread work is drained, so the completion cannot be missed.
  request->onCompleted([&] { notified = true; });
  ASSERT_TRUE(drainUntil([&] { return request->isDone(); }));
  EXPECT_TRUE(notified);
  ASSERT_TRUE(request->assetBundle());
  EXPECT_EQ(request->progress(), 1.0f);
  EXPECT_TRUE(request->assetBundle()->Contains("assets/bundledres/a.txt"));
}

TEST(AssetBundle, UnloadClosesTheArchiveAndKeepsOrDestroysLoadedObjects) {
  testsupport::TempDir dir;
  auto file = writeBundle(dir, "texts", {{"assets/bundledres/a.txt", "A"}, {"assets/bundledres/b.txt", "B"}});
  auto bundle = AssetBundle::LoadFromFile(file.path, file.offset);
  ASSERT_TRUE(bundle);
  auto kept = engine::Ref<engine::TextAsset>(bundle->LoadAsset<engine::TextAsset>("assets/bundledres/a.txt"));
  // The list is static and not tied to this test, so a bundle left loaded elsewhere in the process
  // would change the count.
  EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 1u);

  bundle->Unload(false);
  EXPECT_FALSE(bundle->isLoaded());
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
  EXPECT_TRUE(kept);  // still loaded: it stays until nothing uses it
  testsupport::LogCapture log;
  EXPECT_FALSE(bundle->LoadAsset("assets/bundledres/b.txt"));
  EXPECT_TRUE(log.containsError("is unloaded"));

  auto again = AssetBundle::LoadFromFile(file.path, file.offset);
  auto held = again->LoadAsset<engine::TextAsset>("assets/bundledres/b.txt");
  engine::Ref<engine::TextAsset> ref(held);
  again->Unload(true);
  // The reference tests false once the object is destroyed, while the shared pointer keeps the
  // memory valid for the call on the next line.
  EXPECT_FALSE(ref);  // destroyed although `held` still owns it
  EXPECT_TRUE(held->destroyed());
}

TEST(AssetBundle, TwoBundlesOfOneFileAreIndependent) {
  testsupport::TempDir dir;
  auto file = writeBundle(dir, "twice", {{"assets/bundledres/a.txt", "A"}});
  auto one = AssetBundle::LoadFromFile(file.path, file.offset);
  auto two = AssetBundle::LoadFromFile(file.path, file.offset);
  ASSERT_TRUE(one && two);
  // Even the unload that destroys objects must leave the second bundle's archive open.
  one->Unload(true);
  EXPECT_TRUE(two->LoadAsset("assets/bundledres/a.txt"));
}

}  // namespace
