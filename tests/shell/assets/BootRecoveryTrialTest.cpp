// The boot trial file is the shell's own, but a device can hold anything: whatever it holds, a switch to
// the installed content neither fails nor loses the content.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/Files.h"
#include "platform/engine/testing/World.h"
#include "shell/assets/BootRecovery.h"
#include "shell/assets/XChecklist.h"
#include "shell/assets/XLoader.h"
#include "support/LogCapture.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

// The installed checklist is version 2 and the shipped one version 1, so the version that ends up
// current tells which content won.
TEST(BootRecoveryTrial, AnyTrialFileIsSurvived) {
  engine::testing::World world;
  testsupport::LogCapture log;
  BootRecovery::enabled = true;
  auto installed = XChecklist::CreateEmpty();
  installed->SetVersion(2);
  auto shipped = XChecklist::CreateEmpty();
  shipped->SetVersion(1);
  ASSERT_TRUE(shipped->Save(world.packagePath() + "/checklist", false));
  const std::string trial = world.persistentPath() + "/boot_trial";
  struct Case {
    const char* name;
    std::string text;  // "%ID%" stands for the installed checklist's identity
    int32_t serving;   // the version that serves
  };
  const std::vector<Case> cases = {
      {"not JSON", "{", 2},
      {"wrong types", R"({"checklist": 5, "session": [], "failures": "x", "started": 1})", 2},
      {"a folder", "", 2},
      {"a dead process with a count that would overflow", R"({"checklist": "%ID%", "session": "gone", "failures": 2147483647})", 1},
      {"negative count", R"({"checklist": "%ID%", "session": "", "failures": -5})", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The last case may have left a file or a folder here, and remove_all clears either. The
    // moved_aside folder must go too, or the overflow case's leftover would fail the negative
    // count case, which expects nothing there.
    fs::remove_all(trial);
    fs::remove_all(world.persistentPath() + "/moved_aside");
    // Saved anew for each case, because losing the trial moves this file away.
    ASSERT_TRUE(installed->Save(world.persistentPath() + "/checklist", false));
    struct stat info {};
    ASSERT_EQ(::stat((world.persistentPath() + "/checklist").c_str(), &info), 0);
    // The identity is inode:size:seconds.nanoseconds, with nanoseconds padded to nine digits, so 5
    // becomes 000000005. It has to be read after the save, since rewriting the file can change
    // each part.
    const std::string id = std::to_string(info.st_ino) + ":" + std::to_string(info.st_size) + ":" +
                           std::to_string(info.st_mtim.tv_sec) + "." + fmt::format("{0:09d}", info.st_mtim.tv_nsec);
    if (std::string_view(c.name) == "a folder") {
      fs::create_directories(trial);
    } else {
      std::string text = c.text;
      if (auto at = text.find("%ID%"); at != std::string::npos) text.replace(at, 4, id);
      std::ofstream(trial) << text;
    }
    XLoader::Initialize(true);
    ASSERT_TRUE(XLoader::CurrentCheckList);
    EXPECT_EQ(XLoader::CurrentCheckList->Version(), c.serving);
    // Falling back to version 1 must keep the installed checklist in moved_aside; when version 2
    // serves, nothing may be moved.
    EXPECT_EQ(fs::exists(world.persistentPath() + "/moved_aside/checklist"), c.serving == 1);
  }
  // The switch and the current checklist are static, so they are put back for the tests that
  // follow in this process.
  BootRecovery::enabled = false;
  XLoader::CurrentCheckList.reset();
}

}  // namespace
}  // namespace shell
