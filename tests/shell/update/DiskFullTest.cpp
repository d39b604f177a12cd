// An update that cannot fit reports DiskFull before it fetches anything, on a small file system that the
// test mounts over persistent storage.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "UpdateFixture.h"
#include "platform/engine/Application.h"
#include "platform/engine/Files.h"
#include "shell/core/Defines.h"
#include "shell/core/GamePrefs.h"
#include "shell/kit/PhoneKit.h"
#include "shell/update/XUpdater.h"

namespace updatetest {
namespace {

// Puts a 1 MiB tmpfs over the persistent folder for the length of a test. Mounting needs
// privileges, so without them the test is skipped and not failed.
class DiskFullTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = shell::Defines::PersistentDataPath();
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0)
      GTEST_SKIP() << "cannot mount a 1 MiB tmpfs over " << folder << " (" << std::strerror(errno)
                   << "): the free-space check needs a small file system and the right to mount one";
    mounted = true;
    // Comes after the mount, so that what it prepares lands on the small file system and is not
    // hidden beneath it.
    prepareDevice();
  }
  void TearDown() override {
    // TearDown also runs after a skip in SetUp, when there is nothing to unmount.
    if (!mounted) return;
    // MNT_DETACH takes the mount out of the tree even while files on it are still open.
    EXPECT_EQ(::umount2(folder.c_str(), MNT_DETACH), 0) << std::strerror(errno);
  }

  engine::testing::World world;
  testsupport::LogCapture log;
  ContentServer server;
  std::string folder;
  bool mounted = false;
};

TEST_F(DiskFullTest, AnUpdateLargerThanTheFreeSpaceFetchesNothing) {
  const std::vector<Content> shipped = {Content::script("main", "old main")};
  shipChecklist(1, shipped);
  installChecklist(1, shipped);
  // 1000 + 1536 * 1024 = 1573864 bytes, more than the 1048576 the whole file system can hold.
  const std::vector<Content> v2 = {Content::script("main", randomBytes(1000, 1)),
                                   Content::bundle("hero", randomBytes(1536 * 1024, 2))};
  server.publish(2, v2);
  server.gateway(gatewayJson(2));

  LuaUpdateRun run;
  run.beginUpdate();
  ASSERT_TRUE(run.runToEnd(world));
  EXPECT_EQ(run.finalStage(), UpdateStage::DiskFull);
  EXPECT_TRUE(log.containsError("[XUpdater._DownloadResourceList] " + std::to_string(1000 + 1536 * 1024) +
                                " bytes to download, but only "));
  EXPECT_EQ(server.http().requestCount(ContentServer::platformPath(v2[1].serverPath())), 0u);
  // The script alone would fit, so no request for it shows that the total is judged before the
  // first download.
  EXPECT_EQ(server.http().requestCount(ContentServer::platformPath(v2[0].serverPath())), 0u);
  auto installed = XChecklist::CreateFromData(readFile(engine::files::join(folder, "checklist")));
  ASSERT_TRUE(installed);
  // The refused update must leave the version 1 checklist in place.
  EXPECT_EQ(installed->Version(), 1);

  // What fits is fetched as before.
  const std::vector<Content> v3 = {Content::script("main", randomBytes(1000, 3)),
                                   Content::bundle("hero", randomBytes(200 * 1024, 4))};
  server.publish(3, v3);
  server.gateway(gatewayJson(3));
  // A new run in the same process: 1000 + 200 * 1024 = 205800 bytes fit, so the earlier refusal
  // must not block it.
  LuaUpdateRun again;
  again.beginUpdate();
  ASSERT_TRUE(again.runToEnd(world));
  EXPECT_EQ(again.finalStage(), UpdateStage::Finish);
  EXPECT_EQ(readFile(v3[1].persistentPath()), v3[1].bytes);
}

}  // namespace
}  // namespace updatetest
