/*
 * Runs real updates in a child process, kills them with SIGKILL at random moments and inspects the
 * files they leave behind. Each test first times one undisturbed update, then spreads its kills
 * over that length. After a kill the parent checks the persistent folder as a new start would find
 * it, then runs another update to its end and checks again. The parent keeps the content server
 * and shares the folders with the child, but no memory, so paths and the gateway travel as
 * arguments.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "UpdateFixture.h"
#include "platform/engine/Application.h"
#include "platform/engine/Files.h"
#include "shell/assets/AssetKit.h"
#include "shell/assets/DamagedFiles.h"
#include "shell/core/MyAppInfo.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child
// inherits the environment.
extern char** environ;

namespace updatetest {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// What a fresh boot would find wrong with the installed content; empty when it is sound.
std::string problemsOfInstalledContent(const std::string& persistent, const std::string& package) {
  // Without an installed checklist nothing counts as installed, so stray files from a killed
  // update are no problem.
  const std::string path = persistent + "/checklist";
  if (!fs::exists(path)) return "";
  auto checklist = XChecklist::CreateFromData(readFile(path));
  if (!checklist) return "the installed checklist cannot be read";
  std::string problems;
  // The record's location chooses the root folder to look in, persistent or package. Records with
  // another location have no file to check here and are passed over.
  auto check = [&](const XChecklist::File& file, const char* folder) {
    std::string where;
    if (file.location == XChecklist::Location::Data) where = persistent;
    else if (file.location == XChecklist::Location::Streaming) where = package;
    else return;
    const std::string stored = where + "/" + folder + "/" + file.FullName();
    // An empty result means that no checksum could be computed and is reported as missing; a
    // differing one is reported as corrupt.
    auto checksum = shell::AssetKit::ComputeFileChecksum(stored);
    if (!checksum) problems += "missing " + stored + "; ";
    else if (*checksum != file.checksum) problems += "corrupt " + stored + "; ";
  };
  for (const auto& bundle : checklist->GetPacks()) check(*bundle, "bundle");
  for (const auto& script : checklist->GetScripts()) check(*script, "scripts");
  return problems;
}

// Starts the child that runs one update.
pid_t startUpdate(const std::string& persistent, const std::string& package, const std::string& gateway) {
  std::vector<std::string> args = {GS_UPDATE_CRASH_CHILD, persistent, package, gateway};
  std::vector<char*> argv;
  // argv points into the strings of args, so the loop takes references and args must stay
  // unchanged until the spawn. The list must end with a null pointer.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn returns an error number and does not report through errno; a failure becomes -1,
  // which callers test with ASSERT_GT.
  if (::posix_spawn(&pid, GS_UPDATE_CRASH_CHILD, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// Returns the exit code, or the negated signal number when a signal ended the child, so a child
// ended by SIGKILL gives -9 and cannot be taken for success. Waiting also reaps the process.
int waitFor(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// The number of kills, 20 by default. atoi gives 0 for text that is not a number, so unset, "abc",
// "0" and negative values end in the default, while "200" gives 200.
int trialCount() {
  const char* text = std::getenv("GS_CRASH_TRIALS");
  int trials = text ? std::atoi(text) : 0;
  return trials > 0 ? trials : 20;
}

// A device as the update children see it: its package and data folders, and the content server.
struct Device {
  // Members are initialised in declaration order before this body runs: folder has to precede the
  // two paths built from it, and both are ready when they are given to the engine.
  Device() {
    engine::Application::setVersion("1.0.0");
    engine::Application::setStreamingAssetsPath(package);
    engine::Application::setPersistentDataPath(persistent);
  }
  engine::testing::World world;
  ContentServer server;
  testsupport::TempDir folder;
  const std::string persistent = folder / "persistent";
  const std::string package = folder / "package";
};

TEST(CrashSafetyTest, AnUpdateKilledAtAnyPointLeavesSoundContentAndTheNextUpdateCompletes) {
  Device device;
  auto& server = device.server;
  const std::string& persistent = device.persistent;
  const std::string& package = device.package;

  // The package holds version 1; the server offers version 2, which changes most files and adds some.
  std::vector<Content> shipped, published;
  for (int i = 0; i < 150; ++i) {
    Content script = Content::script("s" + std::to_string(i), randomBytes(4096, 1000 + i));
    // Each fifth script keeps its bytes, so 30 stay the same and 120 change under the same name.
    // With 8 new bundles of 300000 bytes the update has about 2.9 MB to fetch.
    shipped.push_back(script);
    published.push_back(i % 5 == 0 ? script : Content::script(script.name, randomBytes(4096, 5000 + i)));
  }
  for (int i = 0; i < 8; ++i)
    published.push_back(Content::bundle("b" + std::to_string(i), randomBytes(300000, 9000 + i)));
  server.publish(2, published);
  server.gateway(gatewayJson(2));
  shipChecklist(1, shipped);
  for (const auto& file : shipped) writeFile(package + "/" + file.serverPath(), file.bytes);
  // Read after the server is set up and passed on as an argument, because the child does not see
  // this process's statics.
  const std::string gateway = shell::MyAppInfo::gatewayRoot;

  // One whole run tells how long an update takes, so that kills land all over it.
  auto start = Clock::now();
  ASSERT_EQ(waitFor(startUpdate(persistent, package, gateway)), 0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
  ASSERT_EQ(problemsOfInstalledContent(persistent, package), "");

  std::mt19937 rng(20240601);
  // The range goes 10 percent past the measured time: for a 400 ms update, 0 to 440 ms. Some kills
  // thus come at or after the end, which covers the last steps even when a run is slower than the
  // measured one. The fixed seed repeats the random sequence, but the moments still scale with the
  // measured time.
  std::uniform_int_distribution<int64_t> killAfter(0, whole.count() * 11 / 10);
  const int trials = trialCount();
  int bad = 0;
  for (int trial = 0; trial < trials; ++trial) {
    // Every other trial updates over installed content, whose old files the update then deletes.
    fs::remove_all(persistent);
    if (trial % 2 == 1) installChecklist(1, shipped);
    pid_t child = startUpdate(persistent, package, gateway);
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(killAfter(rng)));  // the kill's moment, not a wait
    ::kill(child, SIGKILL);
    // After this the child is gone and writes nothing more, so the check sees a settled folder. If
    // the child had already finished, it stayed a zombie until this wait, so the kill could not
    // reach another process.
    waitFor(child);

    // A fresh boot after the kill, then the next update run to its end.
    std::string problems = problemsOfInstalledContent(persistent, package);
    const int next = waitFor(startUpdate(persistent, package, gateway));
    auto after = XChecklist::CreateFromData(readFile(persistent + "/checklist"));
    // The findings after the kill are kept and those of the second run are appended, so one trial
    // can report both. The content is checked last, once the run has succeeded and version 2 is in
    // place.
    if (next != 0) problems += "the next update did not finish; ";
    else if (!after || after->Version() != 2) problems += "the next update did not install version 2; ";
    else problems += problemsOfInstalledContent(persistent, package);
    if (!problems.empty()) {
      ++bad;
      // A non-fatal failure, so the remaining trials still run and the count of bad states is
      // complete.
      ADD_FAILURE() << "trial " << trial << ": " << problems;
    }
  }
  std::printf("[crash safety] %d kills at random points of a %.0f ms update; %d left a bad state\n", trials,
              whole.count() / 1000.0, bad);
  ::testing::Test::RecordProperty("crash_trials", trials);
  ::testing::Test::RecordProperty("crash_bad_states", bad);
  EXPECT_EQ(bad, 0);
}

TEST(CrashSafetyTest, TheDamagedRecordSurvivesAnUpdateKilledAtAnyPoint) {
  Device device;
  auto& server = device.server;
  const std::string& persistent = device.persistent;
  const std::string& package = device.package;
  std::vector<Content> files;
  for (int i = 0; i < 40; ++i) files.push_back(Content::script("s" + std::to_string(i), randomBytes(4096, 300 + i)));
  // This 2 MiB file outweighs the 4096-byte script that is also damaged, so most of the transfer
  // goes into one file and many kills should fall within it.
  files.push_back(Content::bundle("big", randomBytes(2 << 20, 7)));
  server.publish(2, files);
  server.gateway(gatewayJson(2));
  shipChecklist(1, {});
  const std::string gateway = shell::MyAppInfo::gatewayRoot;
  // The same version is installed, with two files damaged and recorded: only they are fetched.
  const auto damage = [&] {
    fs::remove_all(persistent);
    installChecklist(2, files);
    for (const Content* file : {&files[3], &files.back()}) {
      // The replacement has the same length as the original, so a size comparison would not notice
      // it.
      writeFile(file->persistentPath(), std::string(file->bytes.size(), 'x'));
      shell::DamagedFiles::Record(std::vector<std::string>{(file->isScript ? "scripts/" : "bundle/") + file->storedName()},
                                  "test");
    }
  };

  // The damage comes before the timed run too, because the time wanted is that of a repair and not
  // of an update with nothing to fetch.
  damage();
  auto start = Clock::now();
  ASSERT_EQ(waitFor(startUpdate(persistent, package, gateway)), 0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
  // The child did the repair, so the parent must find the record emptied on disk.
  EXPECT_FALSE(shell::DamagedFiles::Any());

  std::mt19937 rng(20270103);
  std::uniform_int_distribution<int64_t> killAfter(0, whole.count() * 11 / 10);
  for (int trial = 0; trial < trialCount() / 2; ++trial) {
    SCOPED_TRACE(trial);
    damage();
    pid_t child = startUpdate(persistent, package, gateway);
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(killAfter(rng)));
    ::kill(child, SIGKILL);
    waitFor(child);
    // Each damaged file is whole again or still recorded, and the record reads.
    testsupport::LogCapture log;
    // The capture above has to exist before List reads the record, or an error about an unreadable
    // record would be missed.
    const auto recorded = shell::DamagedFiles::List();
    EXPECT_FALSE(log.containsError("cannot be read"));
    for (const Content* file : {&files[3], &files.back()}) {
      const std::string entry = (file->isScript ? "scripts/" : "bundle/") + file->storedName();
      const bool listed = std::find(recorded.begin(), recorded.end(), entry) != recorded.end();
      // A file may be both whole and still listed, when the kill fell between replacing it and
      // clearing its entry; that costs at most another fetch. Damaged and unlisted is the failure,
      // since an update of the same version would have no record of it.
      EXPECT_TRUE(listed || readFile(file->persistentPath()) == file->bytes) << entry;
    }
    ASSERT_EQ(waitFor(startUpdate(persistent, package, gateway)), 0);
    EXPECT_FALSE(shell::DamagedFiles::Any());
    // The bytes are compared inside EXPECT_TRUE so that a failure prints the file name and not 2
    // MiB of binary data.
    for (const auto& file : files) EXPECT_TRUE(readFile(file.persistentPath()) == file.bytes) << file.name;
  }
}

}  // namespace
}  // namespace updatetest
