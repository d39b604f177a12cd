#include "shell/boot/ShellRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "support/TempDir.h"

namespace {

// Notes the frame in which the content quit.
class QuitFrame : public engine::Component {
 public:
  static inline int64_t frame = -1;
  void OnApplicationQuit() override { frame = engine::Time::frameCount(); }
};

// Runs the shell with a fixed step on `package` in a child process (the shell's state is the process's):
// the frame in which the content quit, or -1 when it did not quit within 1000 frames.
int64_t quitFrame(const std::string& package) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return -2;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeEnds[0]);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, 1);
    ::dup2(quiet, 2);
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
    [[maybe_unused]] auto written = ::write(pipeEnds[1], &frame, sizeof frame);
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  int64_t frame = -2;
  if (::read(pipeEnds[0], &frame, sizeof frame) != sizeof frame) frame = -2;
  ::close(pipeEnds[0]);
  ::waitpid(pid, nullptr, 0);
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
