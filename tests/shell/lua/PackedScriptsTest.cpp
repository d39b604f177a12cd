#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/Files.h"
#include "platform/engine/testing/World.h"
#include "platform/luavm/Env.h"
#include "shell/assets/BundleRuntimeManager.h"
#include "shell/assets/Crc32.h"
#include "shell/assets/XLoader.h"
#include "shell/core/Defines.h"
#include "shell/lua/LuaFileLoader.h"

namespace shell {
namespace {

// The entry module of the content build's own output (tests/fixtures/basic) requires its way through the
// shipped checklist, and an updated script in persistent storage replaces the shipped one.
TEST(PackedScripts, TheEntryModuleRunsFromTheShippedChecklist) {
  engine::testing::World world;
  std::filesystem::copy(GS_BINARY_DIR "/fixtures/basic/package", world.packagePath(),
                        std::filesystem::copy_options::recursive);
  XLoader::Initialize(false);
  ASSERT_TRUE(XLoader::CurrentCheckList);
  auto env = luavm::Env::create();
  ASSERT_TRUE(env);
  env->addLoader([](const std::string& name) { return LuaFileLoader::Load(name); });

  // The entry module requires ui.main itself.
  auto ran = env->doString("entry = require('" + std::string(Defines::LuaEntryFileName) +
                           "'); main = package.loaded['ui.main'].name");
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(env->getGlobal<bool>("entry"), true);
  EXPECT_EQ(env->getGlobal<std::string>("main"), "ui.main");

  // An update stores the new version under its own checksum and records it as Data.
  auto script = XLoader::CurrentCheckList->GetScript(LuaFileLoader::ScriptKey("ui.main"));
  ASSERT_TRUE(script);
  std::string source = "return {name = 'updated'}";
  LuaFileLoader::D(source);
  script->checksum = Crc32::Compute(source);
  script->location = XChecklist::Location::Data;
  std::filesystem::create_directories(LuaFileLoader::persistantFolder());
  ASSERT_TRUE(engine::files::writeAtomic(engine::files::join(LuaFileLoader::persistantFolder(), script->FullName()),
                                         source));
  ran = env->doString("package.loaded['ui.main'] = nil; updated = require('ui.main').name");
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(env->getGlobal<std::string>("updated"), "updated");

  env.reset();
  XLoader::CurrentCheckList = nullptr;
  BundleRuntimeManager::Instance().Initialize();
}

}  // namespace
}  // namespace shell
