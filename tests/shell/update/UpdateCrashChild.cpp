// One content update run to its end in a process of its own, for the crash-safety test that kills it
// at random points: update_crash_child <persistent folder> <package folder> <gateway root>.
// Exit status: 0 finished, 2 another final stage, 3 no final stage in time, 64 bad arguments.

#include <chrono>
#include <thread>

#include "UpdateFixture.h"
#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Player.h"
#include "platform/engine/Time.h"
#include "shell/core/GamePrefs.h"
#include "shell/core/MyAppInfo.h"

int main(int argc, char** argv) {
  if (argc != 4) return 64;
  engine::Player::reset();
  engine::MainThread::markCurrent();
  engine::Time::setFixedStep(1.0 / 60.0);
  engine::Debug::setConsoleOutput(false);
  engine::Application::setPersistentDataPath(argv[1]);
  engine::Application::setStreamingAssetsPath(argv[2]);
  engine::Application::setVersion("1.0.0");
  shell::MyAppInfo::gatewayRoot = argv[3];
  shell::GamePrefs::Load();

  int status = 3;
  {
    updatetest::LuaUpdateRun run;
    run.beginUpdate();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!run.finalStage() && std::chrono::steady_clock::now() < deadline) {
      engine::Player::step();
      std::this_thread::yield();
    }
    if (auto stage = run.finalStage()) status = *stage == shell::UpdateStage::Finish ? 0 : 2;
  }
  engine::Player::reset();
  return status;
}
