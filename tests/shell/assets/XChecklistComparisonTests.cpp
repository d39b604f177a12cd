/*
 * Runs a checklist against real files in a temporary folder: comparing it with a newer config,
 * verifying that placed files are present, replacing its records and deleting leftovers. The
 * fixture makes a bundle folder and a script folder, and store fills them with files named after a
 * record's name, a point and its checksum. The checks go by those names, as every stored file
 * holds the same text. A record's location (0 Undownload, 1 Data, 2 Streaming) decides whether the
 * disk matters for it. The last test instead sets the global persistent path and uses the calls
 * that take no storage.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/Application.h"
#include "platform/engine/Files.h"
#include "shell/assets/XChecklist.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace shell {
namespace {

using testsupport::LogCapture;
using testsupport::TempDir;
using Location = XChecklist::Location;
namespace fs = std::filesystem;

// A persistent store in a temporary folder, with its "bundle" and "scripts" folders.
class XChecklistOnDisk : public ::testing::Test {
 protected:
  // Constructing the storage does not create its folders, so they are made here before a test
  // writes into them.
  XChecklistOnDisk() : storage(dir / "bundle", dir / "scripts") {
    fs::create_directories(storage.BundleFolder());
    fs::create_directories(storage.ScriptFolder());
  }

  // A failed ASSERT leaves this helper but not the calling test, which then goes on without the
  // file.
  void store(const std::string& folder, const std::string& fileName) {
    ASSERT_TRUE(engine::files::writeAtomic(engine::files::join(folder, fileName), "content"));
  }
  bool stored(const std::string& folder, const std::string& fileName) const {
    return fs::exists(engine::files::join(folder, fileName));
  }
  // Uses EXPECT because ASSERT cannot return from a function with a result. On a parse failure the
  // test goes on with an empty config instead of dereferencing an empty optional.
  static XChecklist::XChecklistConfig config(const std::string& text) {
    auto parsed = XChecklist::XChecklistConfig::Parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed ? *parsed : XChecklist::XChecklistConfig{};
  }

  // Must stay declared before storage: members are initialised in declaration order, and the
  // storage paths are built from this folder.
  TempDir dir;
  XChecklistStorage storage;
};

TEST_F(XChecklistOnDisk, DiffListsMissingChangedAndUndownloadedFilesBundlesFirst) {
  // "dropped" has no counterpart in the remote config and yields no entry: the diff lists what has
  // to be fetched, not what has become superfluous.
  auto local = XChecklist::CreateFromData(
      R"({"bundles":[{"name":"same","checksum":1,"location":1},{"name":"undownloaded","checksum":2,"location":0},)"
      R"({"name":"changed","checksum":3,"location":2},{"name":"dropped","checksum":9,"location":1}],)"
      R"("scripts":[{"name":"s1","checksum":10,"location":2},{"name":"s2","checksum":20,"location":1}]})");
  ASSERT_TRUE(local);
  // Scripts stand before bundles here, yet the diff must put bundles first. "same" and "s1" differ
  // from the local records in location alone, which is no difference. "undownloaded" has the equal
  // checksum 2 but is listed, because its local location is 0.
  auto remote = config(
      R"({"scripts":[{"name":"s3","checksum":30},{"name":"s2","checksum":21},{"name":"s1","checksum":10,"location":1}],)"
      R"("bundles":[{"name":"new","checksum":5},{"name":"changed","checksum":4},{"name":"undownloaded","checksum":2},)"
      R"({"name":"same","checksum":1,"location":0}]})");

  auto diffs = local->GenerateFileDiff(remote);
  struct Expected {
    XChecklist::RecordType type;
    const char* name;
    bool hasLocal;
  };
  // Within each kind the order is that of the remote config, not of the local one: "s3" comes
  // before "s2".
  const Expected expected[] = {
      {XChecklist::RecordType::Bundle, "new", false},
      {XChecklist::RecordType::Bundle, "changed", true},
      {XChecklist::RecordType::Bundle, "undownloaded", true},
      {XChecklist::RecordType::Script, "s3", false},
      {XChecklist::RecordType::Script, "s2", true},
  };
  // Has to be an ASSERT, since the loop indexes expected with the positions of diffs.
  ASSERT_EQ(diffs.size(), std::size(expected));
  for (std::size_t i = 0; i < diffs.size(); ++i) {
    EXPECT_EQ(diffs[i].type, expected[i].type) << i;
    EXPECT_EQ(diffs[i].remote->name, expected[i].name) << i;
    EXPECT_EQ(diffs[i].local != nullptr, expected[i].hasLocal) << i;
    if (diffs[i].local) {
      EXPECT_EQ(diffs[i].local->name, expected[i].name);
    }
  }
  EXPECT_EQ(diffs[0].remote, remote.bundles[0]) << "the new config's record itself";
  EXPECT_EQ(diffs[1].local, local->GetPack("changed"));
  EXPECT_EQ(local->GetPack("same")->location, Location::Data) << "the comparison changes nothing";

  // An empty remote config gives an empty diff although the local checklist holds six records.
  EXPECT_TRUE(local->GenerateFileDiff(config("{}")).empty());
}

TEST_F(XChecklistOnDisk, VerifyLooksOnlyAtFilesPlacedInPersistentStorage) {
  auto streaming = XChecklist::CreateFromData(
      R"({"bundles":[{"name":"b","checksum":1,"location":2},{"name":"u","checksum":1,"location":0}],)"
      R"("scripts":[{"name":"s","checksum":2,"location":2}]})");
  ASSERT_TRUE(streaming);
  // Neither folder exists, so a single lookup would fail. Verify still succeeds because locations
  // 2 and 0 are not checked on disk.
  XChecklistStorage nowhere(dir / "none/bundle", dir / "none/scripts");
  EXPECT_TRUE(streaming->Verify(nowhere));

  // "u" stays at location 0 and its file "u.7" is never stored, yet the last successful Verify
  // below accepts the checklist.
  auto installed = XChecklist::CreateFromData(
      R"({"bundles":[{"name":"b","checksum":1,"location":1},{"name":"u","checksum":7,"location":0}],)"
      R"("scripts":[{"name":"s","checksum":2,"location":1}]})");
  ASSERT_TRUE(installed);
  store(storage.BundleFolder(), "b.1");
  EXPECT_FALSE(installed->Verify(storage)) << "the script is missing";
  store(storage.ScriptFolder(), "s.3");
  EXPECT_FALSE(installed->Verify(storage)) << "a file of another version does not count";
  // A bare existence test would accept this folder; Verify has to ask for a file.
  fs::create_directory(storage.ScriptFolder() + "/s.2");
  EXPECT_FALSE(installed->Verify(storage)) << "a folder of that name is not the file";
  // The folder must go first, or the file of the same name could not be written.
  fs::remove(storage.ScriptFolder() + "/s.2");
  store(storage.ScriptFolder(), "s.2");
  EXPECT_TRUE(installed->Verify(storage));
  // Verify looks at the disk on each call, so a file removed after a success is noticed.
  fs::remove(storage.BundleFolder() + "/b.1");
  EXPECT_FALSE(installed->Verify(storage));
}

TEST_F(XChecklistOnDisk, ReplacementPrefersPersistentFilesAndKeepsUndownloaded) {
  auto checklist = XChecklist::CreateFromData(R"({"bundles":[{"name":"old","checksum":1}],"version":1})");
  ASSERT_TRUE(checklist);
  // Fills the memo before the replacement. Without rules "x/old" gets a bundle name; were that
  // answer kept, the last check of this test would find it instead of nullopt.
  checklist->GetBundleNameByAsset("x/old");
  auto next = config(
      R"({"bundles":[{"name":"optional","checksum":1,"location":0},{"name":"here","checksum":2,"location":2},)"
      R"({"name":"packaged","checksum":3,"location":1}],)"
      R"("scripts":[{"name":"s_here","checksum":4},{"name":"s_packaged","checksum":5,"location":1}],)"
      R"("bundleRules":[{"directory":"x/","rule":3}],"version":2})");
  // The file matches its record, name and checksum, but the bundle is marked 0 and has to stay
  // Undownload all the same.
  store(storage.BundleFolder(), "optional.1");
  store(storage.BundleFolder(), "here.2");
  store(storage.BundleFolder(), "packaged.4");  // another version only
  store(storage.ScriptFolder(), "s_here.4");

  ASSERT_TRUE(checklist->RepleaceWith(next, storage));
  // The results are read from next: the replacement writes the locations into the records of the
  // config it was given.
  EXPECT_EQ(next.bundles[0]->location, Location::Undownload);
  EXPECT_EQ(next.bundles[1]->location, Location::Data);
  EXPECT_EQ(next.bundles[2]->location, Location::Streaming);
  // Undownload is kept for bundles, not for scripts. "s_here" names no location, which means 0,
  // and still becomes Data because "s_here.4" exists.
  EXPECT_EQ(next.scripts[0]->location, Location::Data);
  EXPECT_EQ(next.scripts[1]->location, Location::Streaming);
  EXPECT_EQ(checklist->Version(), 2);
  EXPECT_EQ(checklist->GetPack("old"), nullptr);
  EXPECT_EQ(checklist->GetPack("here"), next.bundles[1]);
  EXPECT_EQ(checklist->GetPacks().size(), 3u);
  EXPECT_EQ(checklist->GetBundleNameByAsset("x/old"), std::nullopt) << "the new rules apply at once";
}

TEST_F(XChecklistOnDisk, ReplacementThatCannotLoadLeavesTheChecklistWhole) {
  auto checklist = XChecklist::CreateFromData(R"({"bundles":[{"name":"old","checksum":1}],"version":1})");
  ASSERT_TRUE(checklist);
  // Parsing accepts two records of one name; the clash comes up when the tables are built, which
  // is what makes the replacement fail.
  auto broken = config(R"({"bundles":[{"name":"a"},{"name":"a"}],"version":2})");
  std::string error;
  EXPECT_FALSE(checklist->RepleaceWith(broken, storage, &error));
  EXPECT_EQ(error, "bundle \"a\" is listed twice");
  // The replacement is all or nothing: neither the records nor the version 2 of the refused config
  // may show up.
  EXPECT_NE(checklist->GetPack("old"), nullptr);
  EXPECT_EQ(checklist->GetPacks().size(), 1u);
  EXPECT_EQ(checklist->Version(), 1);
}

TEST_F(XChecklistOnDisk, ReplacementOverAListingLooksNothingUpOnDisk) {
  auto checklist = XChecklist::CreateEmpty();
  XChecklist::XChecklistConfig config;
  config.version = 4;
  for (const char* name : {"a", "b"}) {
    // The location is left at its default, so both results below come from the replacement itself.
    auto script = std::make_shared<XChecklist::Script>();
    script->name = name;
    script->checksum = 1;
    config.scripts.push_back(script);
  }
  // The listing says "a.1" is there although no file is: the listing alone decides.
  XChecklistStorage::Listing listing;
  // The second argument is the file size, which SizeOf gives back for the record.
  listing.Add(*config.scripts[0], 10);
  ASSERT_TRUE(checklist->RepleaceWith(config, listing));
  EXPECT_EQ(checklist->GetScript("a")->location, XChecklist::Location::Data);
  EXPECT_EQ(checklist->GetScript("b")->location, XChecklist::Location::Streaming);
  EXPECT_EQ(listing.SizeOf(*config.scripts[0]), 10u);
  EXPECT_FALSE(listing.Contains(*config.scripts[1]));
}

TEST_F(XChecklistOnDisk, CleanupDeletesFilesNoRecordNames) {
  auto checklist = XChecklist::CreateFromData(
      R"({"scripts":[{"name":"abc","checksum":123},{"name":"lib","checksum":5}],)"
      R"("bundles":[{"name":"b","checksum":0},{"name":"ui","checksum":7},{"name":"ui.hd","checksum":9}]})");
  ASSERT_TRUE(checklist);
  const auto& scripts = storage.ScriptFolder();
  const auto& bundles = storage.BundleFolder();
  // "abc.124" has the wrong checksum and "zzz.123" has no record. "abc.x" reads as checksum 0,
  // which is not 123, so it goes; "noext" has no point to split at and is left alone.
  for (auto name : {"abc.123", "abc.124", "zzz.123", "abc.123.temp", "noext", "abc.x", "ui.7", "lib.5.temp",
                    "lib.5.temp.validator", "lib.4.temp", "zzz.1.temp"})
    store(scripts, name);
  // "ui.7" and "abc.123" lie in both folders. Each is kept in one and deleted in the other, as
  // scripts and bundles are matched against their own tables.
  for (auto name : {"b.0", "b.junk", "b.1", "ui.7", "abc.123", "ui.7.temp", "ui.hd.9", "ui.hd.8"}) store(bundles, name);
  // A folder named like a stale file: cleanup must neither delete it nor descend into it.
  fs::create_directory(scripts + "/zzz.1");
  store(scripts + "/zzz.1", "inner.1");

  LogCapture log;
  ASSERT_TRUE(checklist->ClearLocalDiscardedFiles(storage));
  struct Expected {
    const std::string* folder;
    const char* name;
    bool kept;
  };
  const Expected expected[] = {
      {&scripts, "abc.123", true},       {&scripts, "abc.124", false},     {&scripts, "zzz.123", false},
      // A partial download stays only while its record's file is still missing.
      {&scripts, "abc.123.temp", false}, {&scripts, "lib.5.temp", true},   {&scripts, "lib.5.temp.validator", true},
      {&scripts, "lib.4.temp", false},   {&scripts, "zzz.1.temp", false},
      {&scripts, "noext", true},         {&scripts, "abc.x", false},
      {&scripts, "ui.7", false},         {&scripts, "zzz.1/inner.1", true},
      {&bundles, "b.0", true},           {&bundles, "b.junk", true},  // an unreadable checksum counts as 0
      {&bundles, "b.1", false},          {&bundles, "ui.7", true},         {&bundles, "abc.123", false},
      {&bundles, "ui.7.temp", false},
      // A name with a point is split at the last one.
      {&bundles, "ui.hd.9", true},       {&bundles, "ui.hd.8", false},
  };
  for (const auto& e : expected) EXPECT_EQ(stored(*e.folder, e.name), e.kept) << *e.folder << "/" << e.name;
  // The log word depends on the folder: "file" for scripts, "bundle" for bundles.
  EXPECT_TRUE(log.contains("delete file:abc.124"));
  EXPECT_TRUE(log.contains("delete bundle:b.1"));
  EXPECT_TRUE(log.contains("delete file:abc.123.temp"));
  EXPECT_TRUE(log.contains("delete bundle:ui.hd.8"));
}

TEST_F(XChecklistOnDisk, CleanupOfMissingFoldersDoesNothing) {
  auto checklist = XChecklist::CreateEmpty();
  XChecklistStorage nowhere(dir / "none/bundle", dir / "none/scripts");
  EXPECT_TRUE(checklist->ClearLocalDiscardedFiles(nowhere));
  // Cleanup must not create the folders it fails to find.
  EXPECT_FALSE(fs::exists(dir / "none"));
}

TEST_F(XChecklistOnDisk, PersistentFoldersFollowTheApplicationSetting) {
  // Has to come before the calls below that take no storage, because they derive their folders
  // from this global setting.
  engine::Application::setPersistentDataPath(dir.path());
  EXPECT_EQ(XChecklist::Bundle().ExternalFolder(), dir / "bundle");
  EXPECT_EQ(XChecklist::Script().ExternalFolder(), dir / "scripts");
  EXPECT_EQ(XChecklistStorage::Persistent().BundleFolder(), storage.BundleFolder());

  auto checklist = XChecklist::CreateFromData(R"({"scripts":[{"name":"s","checksum":1,"location":1}]})");
  ASSERT_TRUE(checklist);
  EXPECT_FALSE(checklist->Verify());
  store(storage.ScriptFolder(), "s.1");
  // Has the right name but checksum 2 instead of 1, so Verify ignores it and cleanup removes it.
  store(storage.ScriptFolder(), "s.2");
  EXPECT_TRUE(checklist->Verify());
  EXPECT_TRUE(checklist->ClearLocalDiscardedFiles());
  EXPECT_FALSE(stored(storage.ScriptFolder(), "s.2"));
  // The path is global state and would otherwise carry over into later tests, pointing at a folder
  // that is gone.
  engine::Application::reset();
}

}  // namespace
}  // namespace shell
