// With boot recovery on, an update keeps the content it replaces, with its files, until the new content
// has booted once.
#include <gtest/gtest.h>

#include <filesystem>

#include "UpdateFixture.h"
#include "platform/engine/Application.h"
#include "platform/engine/Files.h"
#include "shell/assets/BootRecovery.h"
#include "shell/assets/XLoader.h"
#include "shell/core/Defines.h"
#include "shell/core/GamePrefs.h"
#include "shell/kit/PhoneKit.h"
#include "shell/update/XUpdater.h"

namespace updatetest {
namespace {

namespace fs = std::filesystem;
using shell::BootRecovery;
using shell::XLoader;

// Content is installed and booted as version 1, updated to 2 and booted again. The old checklist
// and files must outlive the update and go only when the second boot is reported.
TEST(PreviousContentTest, TheReplacedContentStaysUntilTheNewOneHasBooted) {
  engine::testing::World world;
  testsupport::LogCapture log;
  ContentServer server;
  prepareDevice();
  BootRecovery::enabled = true;
  const std::vector<Content> v1 = {Content::script("main", "v1 main"), Content::bundle("hero", "v1 hero")};
  // Other bytes give other checksums and so other stored names, which lets both versions lie side
  // by side in the persistent folder.
  const std::vector<Content> v2 = {Content::script("main", "v2 main!"), Content::bundle("hero", "v2 hero!")};
  shipChecklist(1, {});
  installChecklist(1, v1);
  const std::string previous = engine::files::join(shell::Defines::PersistentDataPath(), "checklist.previous");
  // Read before the update, so that the kept copy can be compared byte for byte.
  const std::string installedBytes = readFile(engine::files::join(shell::Defines::PersistentDataPath(), "checklist"));

  // Version 1 has booted.
  XLoader::Initialize(true);
  ASSERT_EQ(XLoader::CurrentCheckList->Version(), 1);
  BootRecovery::ReportStarted();

  server.publish(2, v2);
  server.gateway(gatewayJson(2));
  {
    // The inner scope destroys the run, and with it clears the updater, before version 2 boots.
    LuaUpdateRun run;
    run.beginUpdate();
    ASSERT_TRUE(run.runToEnd(world));
    ASSERT_EQ(run.finalStage(), UpdateStage::Finish);
  }
  EXPECT_EQ(readFile(previous), installedBytes);
  for (const auto& file : v1) EXPECT_TRUE(fs::exists(file.persistentPath())) << file.name;

  // Version 2 boots: version 1 and its files go.
  XLoader::Initialize(true);
  ASSERT_EQ(XLoader::CurrentCheckList->Version(), 2);
  BootRecovery::ReportStarted();
  EXPECT_FALSE(fs::exists(previous));
  for (const auto& file : v1) EXPECT_FALSE(fs::exists(file.persistentPath())) << file.name;
  for (const auto& file : v2) EXPECT_EQ(readFile(file.persistentPath()), file.bytes) << file.name;
  // The current checklist and the recovery switch are static, so they are put back for the tests
  // that follow.
  XLoader::CurrentCheckList.reset();
  BootRecovery::enabled = false;
}

}  // namespace
}  // namespace updatetest
