/*
 * Runs the updater and the download helper against a real nginx process. The fixture's content
 * server writes files into a folder that nginx serves as well, and the gateway root is pointed at
 * nginx, so whatever is published through the one is fetched through the other. One test drives a
 * whole update from Lua, the other resumes downloads from temporary files left on disk.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <filesystem>

#include "NginxServer.h"
#include "UpdateFixture.h"
#include "platform/engine/Application.h"
#include "shell/assets/XChecklist.h"
#include "shell/core/Defines.h"
#include "shell/core/GamePrefs.h"
#include "shell/core/MyAppInfo.h"
#include "platform/http/Resume.h"
#include "shell/update/HttpDownloadHelper.h"

namespace updatetest {
namespace {

namespace fs = std::filesystem;

class NginxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!NginxServer::installed()) GTEST_SKIP() << "nginx is not installed (scripts/setup.sh installs nginx-light)";
    ASSERT_TRUE(nginx.running()) << nginx.error();
    engine::Application::setVersion("1.0.0");
    shell::GamePrefs::reset();
    // ContentServer's constructor has already pointed the gateway root at its own server, so this
    // has to come after it. Its destructor puts the earlier root back.
    shell::MyAppInfo::gatewayRoot = nginx.url("/");
  }
  // Runs before the members are destroyed, so a download left over by a failed assertion ends
  // while nginx and the world still exist.
  void TearDown() override { shell::HttpDownloadHelper::StopDownload(); }

  engine::testing::World world;
  ContentServer content;  // the content tree; nginx serves its folder
  // Declared after content because its initializer reads content's folder. Destruction goes the
  // other way round, so nginx stops before content is destroyed.
  NginxServer nginx{content.folder()};
};

TEST_F(NginxTest, AnUpdateCompletesAgainstARealStaticServer) {
  const std::vector<Content> files = {Content::script("main", randomBytes(4000, 1)),
                                      Content::bundle("atlas", randomBytes(3 << 20, 2)),
                                      Content::bundle("dlc", randomBytes(1000, 3), XChecklist::BundleType::Mod)};
  shipChecklist(1, {Content::script("main", "old")});
  content.publish(2, files);
  content.gateway(gatewayJson(2));

  LuaUpdateRun run;
  run.beginUpdate();
  ASSERT_TRUE(run.runToEnd(world));
  ASSERT_EQ(run.finalStage(), UpdateStage::Finish);
  EXPECT_TRUE(readFile(files[0].persistentPath()) == files[0].bytes);
  EXPECT_TRUE(readFile(files[1].persistentPath()) == files[1].bytes);
  // The update leaves a Mod bundle out: no file is fetched, and its record is installed as
  // Undownload.
  EXPECT_FALSE(fs::exists(files[2].persistentPath()));
  auto installed = XChecklist::CreateFromData(readFile(shell::Defines::PersistentDataPath() + "/checklist"));
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->Version(), 2);
  EXPECT_EQ(installed->GetPack("dlc")->location, XChecklist::Location::Undownload);
  EXPECT_EQ(installed->GetPack("atlas")->location, XChecklist::Location::Data);
}

TEST_F(NginxTest, AnInterruptedDownloadResumesWithARangeRequest) {
  const std::string body = randomBytes(2 << 20, 4);
  writeFile(content.folder() + "/apk/game.apk", body);
  // nginx names a file's version by its modification time and size.
  const auto modified = std::chrono::duration_cast<std::chrono::seconds>(
      fs::last_write_time(content.folder() + "/apk/game.apk").time_since_epoch() -
      std::chrono::file_clock::now().time_since_epoch() + std::chrono::system_clock::now().time_since_epoch());
  // The body is 2 << 20 = 2097152 bytes, 200000 in hexadecimal, so the tag ends in -200000.
  const std::string etag = fmt::format("\"{0:x}-{1:x}\"", modified.count(), body.size());
  struct Case {
    const char* name;
    std::string onDisk;  // the temporary file already
    std::string validator;  // of the first reply
  };
  const std::string older = randomBytes(2 << 20, 5);
  // The last case has the right size in its validator but another time, so its 300000 bytes belong
  // to an older file and must not be joined with the new one.
  const Case cases[] = {{"the rest", body.substr(0, 300000), etag},
                        {"already whole", body, etag},
                        {"changed since the first attempt", older.substr(0, 300000), "\"5f00-200000\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir out;
    writeFile(out / "game.temp", c.onDisk);
    http::ResumeGuard::write(out / "game.temp.validator", {c.validator, body.size()});
    std::vector<double> progress;
    auto task = shell::HttpDownloadHelper::Download(nginx.url("/apk/game.apk"), out.path(),
                                                    [&](double p) { progress.push_back(p); });
    ASSERT_TRUE(stepUntil(world, [&] { return task.isDone(); }));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0);
    // EXPECT_TRUE on a comparison keeps a failure from printing two megabytes.
    EXPECT_TRUE(readFile(out / "game.apk") == body);
    EXPECT_FALSE(fs::exists(out / "game.temp"));
    shell::HttpDownloadHelper::StopDownload();
  }
}

}  // namespace
}  // namespace updatetest
