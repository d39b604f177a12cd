// Recovery from installed content that fails its boot, across real processes of the built gameshell:
// content whose entry module raises, and content killed before it reports that it started, boots twice;
// the third start boots the previous content and says why. Content that boots removes the old files.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/assets/Crc32.h"
#include "shell/assets/XChecklist.h"
#include "shell/lua/LuaFileLoader.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using shell::XChecklist;

void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Writes a checklist of Lua modules at `checklistPath` and the scripts into `folder`/scripts.
void writeContent(const fs::path& folder, const fs::path& checklistPath, int version,
                  const std::vector<std::pair<std::string, std::string>>& modules, XChecklist::Location location) {
  XChecklist::XChecklistConfig config;
  config.version = version;
  config.listsBundles = config.listsScripts = true;
  for (const auto& [module, source] : modules) {
    std::string bytes = source;
    shell::LuaFileLoader::D(bytes);
    auto record = std::make_shared<XChecklist::Script>();
    record->name = shell::LuaFileLoader::ScriptKey(module);
    record->checksum = shell::Crc32::Compute(bytes);
    record->size = static_cast<uint32_t>(bytes.size());
    record->location = location;
    writeFile(folder / "scripts" / record->FullName(), bytes);
    config.scripts.push_back(record);
  }
  writeFile(checklistPath, config.ToJson(false));
}

std::string scriptPath(const fs::path& data, const std::string& module, const std::string& source) {
  std::string bytes = source;
  shell::LuaFileLoader::D(bytes);
  return (data / "scripts" / (shell::LuaFileLoader::ScriptKey(module) + "." + std::to_string(shell::Crc32::Compute(bytes))))
      .string();
}

class BootRecoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shipped entry module switches to the installed content and requires its game.
    writeContent(package, package / "checklist", 1,
                 {{"auto_update", "CS.XLoader.Initialize(true)\n"
                                  "print('booting content ' .. CS.XLoader.CurrentCheckList.Version)\n"
                                  "require('game')\n"},
                  {"game", good(1)}},
                 XChecklist::Location::Streaming);
    // Version 2 booted before; the update that installed version 3 kept it.
    writeContent(data, data / "checklist.previous", 2, {{"game", good(2)}}, XChecklist::Location::Data);
  }

  static std::string good(int version) {
    return "print('game " + std::to_string(version) + " started')\nCS.BootRecovery.ReportStarted()\nCS.Application.Quit()\n";
  }
  void install(const std::string& game) {
    writeContent(data, data / "checklist", 3, {{"game", game}}, XChecklist::Location::Data);
  }
  // One start of the shell; with `killAfter` it is killed that many seconds in.
  testsupport::ProcessOutcome start(int killAfter = 0) {
    std::vector<std::string> args = {GS_GAMESHELL, "run", "--package", package.string(), "--data", data.string(),
                                     "--gateway", "http://127.0.0.1:9/"};
    // Content that is killed runs in real time until then; the rest runs on fixed steps to its quit.
    if (killAfter > 0) args.insert(args.begin(), {"/usr/bin/timeout", "-s", "KILL", std::to_string(killAfter)});
    else args.insert(args.end(), {"--fixed-step", "0.02", "--seconds", "20"});
    return testsupport::runProcess(args, dir / "tmp");
  }

  testsupport::TempDir dir;
  const fs::path package = dir / "package";
  const fs::path data = dir / "data";
};

TEST_F(BootRecoveryTest, TwoFailedBootsGiveWayToThePreviousContent) {
  struct Case {
    const char* name;
    std::string game;
    int killAfter;
    std::string why;
  };
  const std::vector<Case> cases = {
      {"the entry module raises", "error('version 3 is broken')", 0, "the entry module raised: "},
      {"killed before it reports", "print('game 3 running')", 1,
       "the process ended before the content reported that it started"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(data / "boot_trial");
    fs::remove_all(data / "moved_aside");
    SetUp();
    install(c.game);
    for (int attempt = 0; attempt < 2; ++attempt) {
      auto failed = start(c.killAfter);
      EXPECT_NE(failed.status, 0) << failed.out << failed.err;
      EXPECT_NE(failed.out.find("booting content 3"), std::string::npos) << failed.out << failed.err;
    }
    auto third = start();
    EXPECT_EQ(third.status, 0) << third.out << third.err;
    EXPECT_NE(third.out.find("game 2 started"), std::string::npos) << third.out << third.err;
    const std::string log = third.out + third.err;
    EXPECT_NE(log.find("[BootRecovery] the installed content failed its boot 2 times in a row (" + c.why),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("the previous installed content serves"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(data / "moved_aside/checklist"));  // the failed checklist is kept, not deleted
    // Version 2 goes on booting.
    auto fourth = start();
    EXPECT_NE(fourth.out.find("game 2 started"), std::string::npos) << fourth.out << fourth.err;
  }
}

TEST_F(BootRecoveryTest, ContentThatBootsRemovesThePreviousOne) {
  install(good(3));
  const std::string oldScript = scriptPath(data, "game", good(2)), newScript = scriptPath(data, "game", good(3));
  ASSERT_TRUE(fs::exists(oldScript));
  auto run = start();
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("game 3 started"), std::string::npos) << run.out << run.err;
  EXPECT_FALSE(fs::exists(data / "checklist.previous"));
  EXPECT_FALSE(fs::exists(oldScript));
  EXPECT_TRUE(fs::exists(newScript));

  // Without recovery a failing content stays: nothing is counted or replaced.
  fs::remove(data / "boot_trial");
  install("error('version 3 is broken')");
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto failed = testsupport::runProcess({GS_GAMESHELL, "run", "--package", package.string(), "--data", data.string(),
                                           "--fixed-step", "0.02", "--seconds", "20", "--no-boot-recovery"},
                                          dir / "tmp");
    EXPECT_NE(failed.status, 0);
  }
  EXPECT_FALSE(fs::exists(data / "moved_aside/checklist"));
}

}  // namespace
