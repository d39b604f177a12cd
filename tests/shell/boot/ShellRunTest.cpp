#include "shell/boot/ShellRun.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {

// Notes the frame in which the content quit.
class QuitFrame : public engine::Component {
 public:
  static inline int64_t frame = -1;
  void OnApplicationQuit() override { frame = engine::Time::frameCount(); }
};

// The child's side: this test binary, started again by quitFrame with the package and a result file in
// its environment, runs the shell there (the shell's state is the process's) and writes the frame in
// which the content quit, or -1 when it did not quit within 1000 frames. Disabled: it is no test of its own.
TEST(ShellRunChild, DISABLED_RunTheShell) {
  const char* package = std::getenv("GS_SHELL_RUN_PACKAGE");
  const char* result = std::getenv("GS_SHELL_RUN_RESULT");
  ASSERT_TRUE(package && result);
  testsupport::TempDir data;
  auto* probe = engine::GameObject::Create("quit frame");
  engine::GameObject::DontDestroyOnLoad(probe);
  probe->AddComponent<QuitFrame>();
  shell::RunOptions options;
  options.packageDir = package;
  options.dataDir = data.path();
  options.fixedStep = 1.0 / 60;
  options.maxFrames = 1000;
  const int64_t frame = shell::runShell(options) == 0 ? QuitFrame::frame : -1;
  std::ofstream(result) << frame;
}

// Runs the shell with a fixed step on `package` in a child process started with posix_spawn (a fork of
// this process would inherit its worker threads' locks without the threads).
int64_t quitFrame(const std::string& package) {
  testsupport::TempDir dir;
  const std::string result = dir / "frame";
  std::error_code ec;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  const auto run = testsupport::runProcess(
      {self, "--gtest_also_run_disabled_tests", "--gtest_filter=ShellRunChild.DISABLED_RunTheShell"}, dir / "tmp",
      {"GS_SHELL_RUN_PACKAGE=" + package, "GS_SHELL_RUN_RESULT=" + result});
  if (run.status != 0) return -2;
  std::ifstream in(result);
  int64_t frame = -2;
  in >> frame;
  return frame;
}

TEST(ShellRun, AFixedStepRunOfTheHelloContentQuitsOnTheSameFrameEveryTime) {
  const std::string package = GS_BINARY_DIR "/fixtures/hello/package";
  const int64_t first = quitFrame(package);
  ASSERT_GT(first, 0) << "the hello content loads a prefab, a sprite and a scene, waits briefly and quits";
  EXPECT_LT(first, 60) << "no frame waits on a background read that a fixed step does not count";
  for (int run = 1; run < 3; ++run) EXPECT_EQ(quitFrame(package), first) << "run " << run;
}

}  // namespace
