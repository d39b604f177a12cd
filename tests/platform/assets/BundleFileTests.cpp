/*
 * Round-trips small bundles through a temporary folder: BundleWriter puts a zip archive behind a
 * prefix made from the bundle name, and AssetBundle opens it again. Reading needs both the path
 * and the offset, so writeBundle returns the two together. Asynchronous opens finish only through
 * main-thread work, which drainUntil runs. Open bundles are also kept in a global list, so a test
 * that counts them relies on earlier bundles being gone.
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

TEST(BundlePrefix, IsTheNameInUtf16LittleEndian) {
  EXPECT_EQ(BundlePrefix::length("bgm01"), 10u);
  // The explicit length 4 is needed because the literal holds NUL bytes; without it the string
  // would end after the a.
  EXPECT_EQ(BundlePrefix::bytes("ab"), std::string("a\0b\0", 4));
  EXPECT_EQ(BundlePrefix::length("日本"), 4u);                       // two BMP characters
  // Little endian puts the low byte E5 before the high byte 65.
  EXPECT_EQ(BundlePrefix::bytes("日"), std::string("\xE5\x65", 2));  // U+65E5
  EXPECT_EQ(BundlePrefix::length("\xF0\x9F\x98\x80"), 4u);           // U+1F600 is a surrogate pair
  // 0x1F600 - 0x10000 = 0xF600; its top ten bits 0x3D give D83D and its low ten bits 0x200 give
  // DE00, each stored low byte first.
  EXPECT_EQ(BundlePrefix::bytes("\xF0\x9F\x98\x80"), std::string("\x3D\xD8\x00\xDE", 4));
  // The literal is split because a b right after \xFF would be read as one more hex digit of the
  // escape.
  EXPECT_EQ(BundlePrefix::length("a\xFF"
                                 "b"),
            6u);  // a stray byte is one U+FFFD
  EXPECT_EQ(BundlePrefix::length(""), 0u);
}

TEST(BundleWriter, SameEntriesGiveIdenticalBytesWhateverTheOrder) {
  BundleWriter first("ui_main");
  first.add("assets/bundledres/b.txt", "bee");
  // Mixed case here and lower case in the second writer, so equal bytes show that names are
  // normalised as well as sorted.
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
  // Seven characters at two bytes each make the 14-byte prefix.
  EXPECT_EQ(a->substr(0, 14), BundlePrefix::bytes("ui_main"));

  // The first local header follows the prefix: its DOS time and date are the fixed 1980-01-01 00:00.
  std::string header = a->substr(14, 30);
  // The fixed part of a zip local header is 30 bytes: signature at 0, time at 10 and date at 12.
  EXPECT_EQ(header.substr(0, 4), std::string("PK\x03\x04", 4));
  // The date word is (year - 1980) << 9 | month << 5 | day, so 0 | 1 << 5 | 1 = 0x0021, stored as
  // 21 00.
  EXPECT_EQ(header.substr(10, 4), std::string("\x00\x00\x21\x00", 4));
}

TEST(BundleWriter, RefusesUnsafeEntryNames) {
  testsupport::LogCapture log;
  BundleWriter writer("b");
  for (const char* bad : {"", "/abs.txt", "a/../b.txt", "a//b.txt", "a\\b.txt", "./a.txt", "dir/"}) {
    EXPECT_FALSE(writer.add(bad, "x")) << bad;
  }
  EXPECT_TRUE(writer.add("a/b.txt", "x"));
  // Seven refused names and one accepted name leave one entry, so a refusal adds nothing and the
  // writer stays usable.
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
  // Scenes are kept apart: the .scene entry appears under the scene paths and not among the
  // assets.
  EXPECT_EQ(bundle->GetAllAssetNames(), std::vector<std::string>{"assets/bundledres/sound/theme.txt"});
  EXPECT_EQ(bundle->GetAllScenePaths(), std::vector<std::string>{"assets/bundledres/scene/town.scene"});
  ASSERT_EQ(bundle->scenes().size(), 1u);
  // The name comes from the "name" field of the document, with its capital T, not from the file
  // town.scene.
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
  // Six bytes end inside the 10-byte prefix, and the next file ends exactly at it, leaving an
  // archive of zero bytes.
  engine::files::writeAtomic(dir / "short", bytes.substr(0, 6));
  engine::files::writeAtomic(dir / "prefix-only", bytes.substr(0, 10));
  // Ten filler bytes stand in for the prefix, so that offset 10 is valid and the text behind it is
  // what gets rejected.
  engine::files::writeAtomic(dir / "not-zip", std::string(10, 'x') + "this is no archive at all, just text");
  // A zip is found through the record at its end, at least 22 bytes long; losing 8 bytes breaks it
  // although the entries before it are intact.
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

    auto request = AssetBundle::LoadFromFileAsync(c.path, c.offset);
    // A failed open still completes its request; callers must look at assetBundle() and error(),
    // since isDone() says nothing about success.
    ASSERT_TRUE(drainUntil([&] { return request->isDone(); }));
    EXPECT_FALSE(request->assetBundle());
    EXPECT_NE(request->error().find(c.reason), std::string::npos) << c.path << ": " << request->error();
  }
  EXPECT_TRUE(log.contains("AssetBundle.LoadFromFile: "));
}

TEST(AssetBundle, OpensAsynchronouslyOnALaterMainThreadStep) {
  testsupport::TempDir dir;
  auto file = writeBundle(dir, "async", {{"assets/bundledres/a.txt", "A"}});
  auto request = AssetBundle::LoadFromFileAsync(file.path, file.offset);
  // Completion is delivered by the main-thread queue, which nothing has drained yet, so this holds
  // however fast the read is.
  EXPECT_FALSE(request->isDone());
  bool notified = false;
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
  // The Ref only observes. The shared_ptr returned by LoadAsset ends with this statement, so the
  // test itself does not keep the text alive.
  auto kept = engine::Ref<engine::TextAsset>(bundle->LoadAsset<engine::TextAsset>("assets/bundledres/a.txt"));
  EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 1u);

  bundle->Unload(false);
  EXPECT_FALSE(bundle->isLoaded());
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
  EXPECT_TRUE(kept);  // still loaded: it stays until nothing uses it
  // Captured from here on, so the error found below comes from the load after Unload.
  testsupport::LogCapture log;
  EXPECT_FALSE(bundle->LoadAsset("assets/bundledres/b.txt"));
  EXPECT_TRUE(log.containsError("is unloaded"));

  auto again = AssetBundle::LoadFromFile(file.path, file.offset);
  auto held = again->LoadAsset<engine::TextAsset>("assets/bundledres/b.txt");
  engine::Ref<engine::TextAsset> ref(held);
  again->Unload(true);
  // Unload(true) destroys the object but cannot free memory that a shared_ptr owns, so destroyed()
  // can still be called on it.
  EXPECT_FALSE(ref);  // destroyed although `held` still owns it
  EXPECT_TRUE(held->destroyed());
}

TEST(AssetBundle, TwoBundlesOfOneFileAreIndependent) {
  testsupport::TempDir dir;
  auto file = writeBundle(dir, "twice", {{"assets/bundledres/a.txt", "A"}});
  auto one = AssetBundle::LoadFromFile(file.path, file.offset);
  auto two = AssetBundle::LoadFromFile(file.path, file.offset);
  ASSERT_TRUE(one && two);
  // Even destroying the loaded objects of one bundle leaves the archive of the other open and
  // readable.
  one->Unload(true);
  EXPECT_TRUE(two->LoadAsset("assets/bundledres/a.txt"));
}

}  // namespace
