/*
 * Checks how Lua's require is served from scrambled scripts that a checklist describes. The
 * fixture makes an empty checklist current and adds LuaFileLoader::Load as a loader of a fresh
 * environment, and its helper writes records and files in the form the loader reads back. A
 * request goes from module name to key, record, folder and file, and ends as descrambled source;
 * the tests look at these stages and at how they fail. The current checklist is shared static
 * state, so it is set before each fixture test and cleared after it.
 */
#include "shell/lua/LuaFileLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <span>

#include "platform/engine/Files.h"
#include "platform/engine/testing/World.h"
#include "platform/luavm/Env.h"
#include "shell/assets/AssetKit.h"
#include "shell/assets/XChecklist.h"
#include "shell/assets/XLoader.h"
#include "shell/core/Defines.h"
#include "support/LogCapture.h"

namespace shell {
namespace {

using Location = XChecklist::Location;

class ScriptLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    XLoader::CurrentCheckList = checklist_;
    env_ = luavm::Env::create();
    ASSERT_TRUE(env_);
    env_->addLoader([](const std::string& name) { return LuaFileLoader::Load(name); });
  }
  void TearDown() override { XLoader::CurrentCheckList = nullptr; }

  // Lists the module in the checklist and, unless `write` is false, stores its scrambled source where the
  // location says (an Undownload script goes to the persistent folder, as a download leaves it).
  void addScript(const std::string& module, const std::string& source, Location location, bool write = true) {
    std::string bytes = source;
    // Scrambles the copy in place before the checksum and size are taken, so both describe the
    // bytes on disk and not the readable source.
    LuaFileLoader::D(bytes);
    auto script = std::make_shared<XChecklist::Script>();
    // The record is filed under the key of the module name, the same key the loader derives from
    // what require is given.
    script->name = LuaFileLoader::ScriptKey(module);
    script->checksum = AssetKit::CrcHash(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    script->size = static_cast<std::uint32_t>(bytes.size());
    script->location = location;
    ASSERT_TRUE(checklist_->Add(script));
    if (!write) return;
    // Only Streaming scripts go to the package folder; Data and Undownload share the persistent
    // one.
    const std::string folder =
        location == Location::Streaming ? LuaFileLoader::streamBaseFolder() : LuaFileLoader::persistantFolder();
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(engine::files::writeAtomic(engine::files::join(folder, script->FullName()), bytes));
  }

  // If the module fails, the script stops before the assignment: the global keeps its old value
  // and the error comes back in the result.
  luavm::Result<> require(const std::string& module, const std::string& global = "result") {
    return env_->doString(global + " = require('" + module + "')");
  }

  engine::testing::World world_;
  testsupport::LogCapture log_;
  // Created with the fixture, before SetUp makes it current, and still alive when the environment
  // declared after it is destroyed.
  std::shared_ptr<XChecklist> checklist_ = XChecklist::CreateEmpty();
  std::unique_ptr<luavm::Env> env_;
};

// Dots and slashes become plus signs and letters become lower case before hashing, so "a.b/c" is
// hashed as "a+b+c". The separator counts: "uimain" has another key than "ui.main".
TEST(LuaFileLoader, ModuleNamesMapToTheKeyOfTheirLowerCasePlusForm) {
  const std::string key = AssetKit::Md5Sum("ui+main");
  for (const char* module : {"ui.main", "UI/Main", "ui+main", "Ui.MAIN", "ui/main"})
    EXPECT_EQ(LuaFileLoader::ScriptKey(module), key) << module;
  EXPECT_EQ(LuaFileLoader::ScriptKey("auto_update"), AssetKit::Md5Sum("auto_update"));
  EXPECT_EQ(LuaFileLoader::ScriptKey("a.b/c"), AssetKit::Md5Sum("a+b+c"));
  EXPECT_NE(LuaFileLoader::ScriptKey("uimain"), key);
}

// Zero bytes come out as the key itself, which makes the repetition visible: ten of them give the
// seven key bytes and then the first three again.
TEST(LuaFileLoader, DescramblingRepeatsTheSevenByteKey) {
  const std::string& key = Defines::ScriptKey;
  ASSERT_EQ(key.size(), 7u);
  std::string data(10, '\0');
  std::string& same = LuaFileLoader::D(data);
  EXPECT_EQ(&same, &data);  // in place
  EXPECT_EQ(data, key + key.substr(0, 3));

  std::string text = "return 42 -- a script";
  std::string scrambled = text;
  LuaFileLoader::D(scrambled);
  EXPECT_NE(scrambled, text);
  EXPECT_EQ(LuaFileLoader::D(scrambled), text);  // its own inverse

  std::string empty;
  EXPECT_EQ(LuaFileLoader::D(empty), "");
}

TEST_F(ScriptLoading, RequireReadsScriptsFromWhereTheirRecordsSay) {
  addScript("ui.main", "return 'shipped ' .. ...", Location::Streaming);
  addScript("net.client", "return 'installed'", Location::Data);
  addScript("mod.extra", "return 'fetched'", Location::Undownload);  // present although not yet recorded
  // Written differently from the "ui.main" that was added, yet both names give the same key.
  ASSERT_TRUE(require("UI/Main", "a"));
  ASSERT_TRUE(require("net.client", "b"));
  ASSERT_TRUE(require("mod.extra", "c"));
  EXPECT_EQ(env_->getGlobal<std::string>("a"), "shipped UI/Main");  // the module name passes unchanged
  EXPECT_EQ(env_->getGlobal<std::string>("b"), "installed");
  EXPECT_EQ(env_->getGlobal<std::string>("c"), "fetched");

  auto first = LuaFileLoader::Load("ui.main");
  auto second = LuaFileLoader::Load("ui.main");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, "return 'shipped ' .. ...");
  EXPECT_EQ(*first, *second);  // each read descrambles a fresh copy
}

// An unlisted module and a listed one that is not downloaded load as nothing, so require reports
// "not found". A Streaming script that should be in the package but is not makes the loader throw
// instead.
TEST_F(ScriptLoading, ModulesThatCannotBeHadRaiseLuaErrorsFromRequire) {
  addScript("net.gone", "return 1", Location::Data, false);       // listed, not downloaded
  addScript("ui.lost", "return 1", Location::Streaming, false);   // listed, missing from the package
  // Stored correctly, so this one fails when compiled and the next one only when run. The expected
  // "ui.throws:1:" shows that the module name serves as the chunk name in Lua errors.
  addScript("ui.broken", "return {", Location::Streaming);
  addScript("ui.throws", "error('boom')", Location::Streaming);

  struct Case {
    std::string module;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"nope", "module 'nope' not found"},
      {"net.gone", "module 'net.gone' not found"},
      {"ui.lost", "[LuaFileLoader.Load] can't read module ui.lost from"},
      {"ui.broken", "error loading module 'ui.broken'"},
      {"ui.throws", "ui.throws:1: boom"},
  };
  for (const auto& c : cases) {
    auto done = require(c.module);
    ASSERT_FALSE(done) << c.module;
    EXPECT_NE(done.error().find(c.error), std::string::npos) << c.module << ": " << done.error();
  }
  EXPECT_FALSE(LuaFileLoader::Load("nope"));
  EXPECT_FALSE(LuaFileLoader::Load("net.gone"));
  EXPECT_THROW(LuaFileLoader::Load("ui.lost"), std::runtime_error);
}

// Undoes what SetUp did. The loader then logs an error and returns nothing rather than throwing.
TEST_F(ScriptLoading, WithoutAChecklistNoModuleIsFound) {
  XLoader::CurrentCheckList = nullptr;
  EXPECT_FALSE(LuaFileLoader::Load("ui.main"));
  EXPECT_TRUE(log_.containsError("[LuaFileLoader.Load] no checklist is current, can not load module ui.main"));
}

// LoadFrom adds the ".lua" ending itself and returns the bytes without descrambling; a missing
// file gives an empty result, not an exception.
TEST_F(ScriptLoading, LoadFromReadsPlainFiles) {
  const std::string dir = world_.persistentPath() + "/plain";
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(engine::files::writeAtomic(dir + "/tool.lua", "return 1"));
  EXPECT_EQ(LuaFileLoader::LoadFrom(dir, "tool"), "return 1");
  EXPECT_FALSE(LuaFileLoader::LoadFrom(dir, "missing"));
}

TEST_F(ScriptLoading, FoldersFollowTheRunsStorage) {
  EXPECT_EQ(LuaFileLoader::persistantFolder(), world_.persistentPath() + "/scripts");
  EXPECT_EQ(LuaFileLoader::streamBaseFolder(), world_.packagePath() + "/scripts");
}

}  // namespace
}  // namespace shell
