/*
 * Tests the preference store, which keeps integers and texts in two separate maps in memory and
 * saves both to one JSON file. Tests fill the file either through Save or by writing raw text,
 * call Load, and compare the getters' answers and the log. The store is static, so it is reset
 * before each test, and again between a save and a load to prove that the values come from the
 * file. Broken files, wrong types, a save that cannot write and a process killed while saving are
 * covered too.
 */
#include "shell/core/GamePrefs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/engine/Files.h"
#include "platform/engine/testing/World.h"
#include "shell/core/Defines.h"
#include "support/LogCapture.h"

using shell::Defines;
using shell::GamePrefs;

namespace {

class GamePrefsTest : public ::testing::Test {
 protected:
  void SetUp() override { GamePrefs::reset(); }
  // Bypasses Save, so a test can put any text, valid or not, where Load will look.
  void writeFile(const std::string& text) { ASSERT_TRUE(engine::files::writeAtomic(Defines::PreferencesFilePath(), text)); }

  engine::testing::World world;
  testsupport::LogCapture log;
};

TEST_F(GamePrefsTest, MapsAreIndependentAndDefaultsApply) {
  GamePrefs::SetString("k", "text");
  // The key exists, but only among the texts, so the integer getter falls back to its default.
  EXPECT_EQ(GamePrefs::GetInt("k", -7), -7);
  GamePrefs::SetInt("n", 3);
  EXPECT_EQ(GamePrefs::GetString("n", "none"), "none");
  EXPECT_EQ(GamePrefs::GetInt("n", 0), 3);
}

TEST_F(GamePrefsTest, SaveAndLoadRoundTripTextsOutsideAscii) {
  GamePrefs::SetString("name", "玩家 ✓ Ünïcödé 🎮");
  GamePrefs::SetString("", "empty key");
  // The two ends of the 32-bit range would reveal any loss of precision or sign on the way through
  // JSON.
  GamePrefs::SetInt("min", INT32_MIN);
  GamePrefs::SetInt("max", INT32_MAX);
  ASSERT_TRUE(GamePrefs::Save());
  EXPECT_TRUE(log.contains("Save gamePrefs path:" + Defines::PreferencesFilePath()));

  GamePrefs::reset();
  GamePrefs::Load();
  EXPECT_TRUE(log.contains("Load gamePrefs path:" + Defines::PreferencesFilePath()));
  EXPECT_EQ(GamePrefs::GetString("name", ""), "玩家 ✓ Ünïcödé 🎮");
  EXPECT_EQ(GamePrefs::GetString("", ""), "empty key");
  EXPECT_EQ(GamePrefs::GetInt("min", 0), INT32_MIN);
  EXPECT_EQ(GamePrefs::GetInt("max", 0), INT32_MAX);
}

TEST_F(GamePrefsTest, FileIsIndentedJsonWithIntPrefsFirst) {
  // SaveInt sets the value and writes the file in one call; there is no separate Save here.
  GamePrefs::SaveInt("a", 1);
  auto text = engine::files::read(Defines::PreferencesFilePath());
  ASSERT_TRUE(text);
  EXPECT_LT(text->find("\"IntPrefs\""), text->find("\"StrPrefs\""));
  // Eight spaces are two levels of four: one for the outer object, one for "IntPrefs".
  EXPECT_NE(text->find("\n        \"a\": 1"), std::string::npos) << *text;
}

// A missing file and a bare null leave the values in memory alone. A real object replaces them
// all: "unsaved" falls back to 0 although the file does not mention integers.
TEST_F(GamePrefsTest, MissingFileOrNullKeepsTheRecordAndLoadReplacesUnsavedValues) {
  GamePrefs::SetInt("unsaved", 1);
  GamePrefs::Load();  // no file yet
  EXPECT_EQ(GamePrefs::GetInt("unsaved", 0), 1);

  writeFile("null");
  GamePrefs::Load();
  EXPECT_EQ(GamePrefs::GetInt("unsaved", 0), 1);

  writeFile(R"({"StrPrefs": {"s": "v"}})");  // a missing member leaves that map empty
  GamePrefs::Load();
  EXPECT_EQ(GamePrefs::GetInt("unsaved", 0), 0);
  EXPECT_EQ(GamePrefs::GetString("s", ""), "v");
}

TEST_F(GamePrefsTest, FilesThatAreNoPreferencesAreLoggedAndLeaveTheStoreEmpty) {
  // The last text has a valid "IntPrefs" and still counts as a failure as a whole, because its
  // "StrPrefs" is nested 100 deep. A plain empty list in that place costs only the one map, as the
  // next test shows.
  const std::string bad[] = {
      "{\"IntPrefs\": {\"a\": 1",                               // cut short
      "not json",
      "[1, 2]",                                                  // not an object
      std::string(200000, '[') + std::string(200000, ']'),       // nested beyond any stack
      R"({"IntPrefs": {"a": 1}, "StrPrefs": )" + std::string(100, '[') + std::string(100, ']') + "}",
  };
  for (const std::string& text : bad) {
    GamePrefs::SetInt("before", 1);
    writeFile(text);
    // Cleared on each pass, so the error found below belongs to this text and not to an earlier
    // one.
    log.clear();
    GamePrefs::Load();
    // A failed load does not keep the old values: 1 is gone and the default 0 comes back.
    EXPECT_EQ(GamePrefs::GetInt("before", 0), 0) << text.substr(0, 60);
    EXPECT_TRUE(log.containsError("GamePrefs Load failed")) << text.substr(0, 60);
  }

  std::filesystem::remove(Defines::PreferencesFilePath());
  std::filesystem::create_directories(Defines::PreferencesFilePath());  // a folder where the file should be
  GamePrefs::SetInt("before", 1);
  GamePrefs::Load();
  EXPECT_EQ(GamePrefs::GetInt("before", 0), 0);
  EXPECT_TRUE(log.containsError("is not a regular file"));
}

TEST_F(GamePrefsTest, AnEntryOfTheWrongTypeIsSkippedAndTheRestKept) {
  const char* bad[] = {
      R"({"a": "one"})",        // not an integer
      R"({"a": 4294967296})",   // outside 32 bits
      R"({"a": 1.5})",          //
      R"({"a": null})",         //
  };
  for (const char* intPrefs : bad) {
    // Adding 1 to the pointer skips the opening brace of the sample, and the sample's closing
    // brace then closes "IntPrefs". The first one gives {"IntPrefs": {..., "b": 2, "a": "one"},
    // "StrPrefs": {...}}.
    writeFile(std::string(R"({"IntPrefs": {"externalCheckListDependAppVersion": 1002003, "b": 2, )") +
              (intPrefs + 1) + R"(, "StrPrefs": {"s": "v", "t": 5, "u": "w"}})");
    log.clear();
    GamePrefs::Load();
    EXPECT_EQ(GamePrefs::GetInt("externalCheckListDependAppVersion", 0), 1002003) << intPrefs;
    EXPECT_EQ(GamePrefs::GetInt("b", 0), 2) << intPrefs;
    // The default -1 cannot be mistaken for a converted value: cutting 4294967296 to 32 bits would
    // give 0, and cutting 1.5 would give 1.
    EXPECT_EQ(GamePrefs::GetInt("a", -1), -1) << intPrefs;
    EXPECT_EQ(GamePrefs::GetString("s", ""), "v");
    EXPECT_EQ(GamePrefs::GetString("u", ""), "w");
    EXPECT_EQ(GamePrefs::GetString("t", "none"), "none");
    EXPECT_TRUE(log.containsError("\"IntPrefs\" value of \"a\" has the wrong type")) << intPrefs;
    EXPECT_TRUE(log.containsError("\"StrPrefs\" value of \"t\" has the wrong type"));
  }

  writeFile(R"({"IntPrefs": {"n": 7}, "StrPrefs": []})");  // a map that is not an object goes alone
  GamePrefs::Load();
  EXPECT_EQ(GamePrefs::GetInt("n", 0), 7);
  EXPECT_TRUE(log.containsError("\"StrPrefs\" is not an object"));
}

TEST_F(GamePrefsTest, FailedSaveReportsFalseAndKeepsValues) {
  // The folder occupies the file's path, so the write cannot succeed.
  std::filesystem::create_directories(Defines::PreferencesFilePath());  // a folder where the file should be
  GamePrefs::SetString("k", "v");
  EXPECT_FALSE(GamePrefs::Save());
  EXPECT_TRUE(log.containsError("GamePrefs Save Exception : "));
  EXPECT_EQ(GamePrefs::GetString("k", ""), "v");
}

TEST_F(GamePrefsTest, SaveKilledAtAnyPointLeavesAWholeFile) {
  // Switched off before the fork, so the child inherits it and its endless saves do not flood the
  // console.
  engine::Debug::setConsoleOutput(false);
  for (int trial = 0; trial < 20; ++trial) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child never leaves this loop; only the kill ends it. Length and letter change from save
    // to save, so successive files differ.
    if (pid == 0) {
      for (int i = 0;; ++i) {
        GamePrefs::SetString("big", std::string(100000 + i % 13, static_cast<char>('a' + i % 26)));
        GamePrefs::Save();
      }
    }
    ::usleep(static_cast<useconds_t>(2000 + trial * 700));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);

    GamePrefs::reset();
    log.clear();
    GamePrefs::Load();
    EXPECT_FALSE(log.containsError("GamePrefs Load failed")) << "trial " << trial;
    // A child killed before its first save is complete may leave no file at all, which is allowed.
    // If there is one, its text has at least 100000 characters, the shortest the child writes.
    if (std::filesystem::exists(Defines::PreferencesFilePath())) {
      EXPECT_GE(GamePrefs::GetString("big", "").size(), 100000u) << "trial " << trial;
    }
  }
}

}  // namespace
