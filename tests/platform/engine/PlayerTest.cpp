/*
 * Checks the frame loop that Player::run and World::step drive: the clock, limits, quitting,
 * pacing and what a new World resets. With a fixed step the time is simulated, so exact frame
 * counts and times can be expected. A step of 0 means real time, where a lower bound is all that
 * can be checked. Components record what they see in each frame, and the tests read those records
 * after the run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "Recorder.h"
#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Player.h"
#include "platform/engine/QualitySettings.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TaskRunner.h"
#include "platform/engine/Time.h"
#include "platform/engine/testing/World.h"
#include "support/LogCapture.h"

using engine::Application;
using engine::GameObject;
using engine::Player;
using engine::Time;

namespace {

// What a run of frames looked like, frame by frame.
struct Trace : engine::Component {
  std::vector<std::string> lines;
  void Update() override {
    // One line per frame, as frame:time:delta. The times are rounded to six decimals by to_string,
    // so runs are compared at that precision.
    lines.push_back(std::to_string(Time::frameCount()) + ":" + std::to_string(Time::time()) + ":" +
                    std::to_string(Time::deltaTime()));
  }
};

std::vector<std::string> traceOfARun() {
  // A world of its own gives each run a clock that starts at 0. The lines are copied into the
  // result before the world and its Trace are destroyed.
  engine::testing::World world(1.0 / 30.0);
  auto* trace = GameObject::Create("Trace")->AddComponent<Trace>();
  auto* runner = trace->gameObject()->AddComponent<engine::TaskRunner>();
  // The trace is a parameter and not a capture, because a coroutine keeps its parameters but not
  // the lambda object it was started from.
  auto body = [](Trace* t) -> engine::Task {
    co_await engine::WaitForSeconds{0.1};
    t->lines.push_back("waited@" + std::to_string(Time::frameCount()));
  };
  runner->StartCoroutine(body(trace));
  world.step(6);
  return trace->lines;
}

TEST(PlayerTest, FixedSteppingIsDeterministic) {
  auto first = traceOfARun();
  auto second = traceOfARun();
  EXPECT_EQ(first, second);
  // Six updates and the one line from the coroutine.
  ASSERT_EQ(first.size(), 7u);
  EXPECT_EQ(first[0], "1:" + std::to_string(1.0 / 30.0) + ":" + std::to_string(1.0 / 30.0));
  // 0.1 s at 1/30 s a frame is three frames.
  EXPECT_THAT(first, ::testing::Contains("waited@3"));
}

TEST(PlayerTest, TimeScaleAndMaximumDeltaShapeGameTimeButNotUnscaledTime) {
  // Two steps of 0.5 s give 1.0 unscaled. Each game delta is cut to 0.25 and then doubled to 0.5,
  // so game time is also 1.0. Without the cut it would be 2.0.
  engine::testing::World world(0.5);
  Time::setMaximumDeltaTime(0.25);
  Time::setTimeScale(2);
  world.step(2);
  EXPECT_DOUBLE_EQ(Time::unscaledTime(), 1.0);
  EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 1.0);  // the simulated clock under a fixed step
  EXPECT_DOUBLE_EQ(Time::deltaTime(), 0.5);  // clamped to 0.25, then scaled
  EXPECT_DOUBLE_EQ(Time::time(), 1.0);
  EXPECT_EQ(Time::frameCount(), 2);

  testsupport::LogCapture log;
  Time::setTimeScale(-1);
  // The negative value was refused, so the scale set earlier still holds.
  EXPECT_DOUBLE_EQ(Time::timeScale(), 2);
  EXPECT_TRUE(log.containsError("cannot be negative"));
}

TEST(PlayerTest, QuitEndsTheRunAfterTheFrameAndDeliversOnApplicationQuit) {
  std::vector<std::string> journal;
  engine::testing::World world;
  // Asks to quit in the middle of frame 3, from Update. The frame still has to finish, so the
  // recorder must see a third LateUpdate before its Quit.
  struct Quitter : engine::Component {
    void Update() override {
      if (Time::frameCount() == 3) Application::Quit();
    }
  };
  GameObject* go = GameObject::Create("Q");
  go->AddComponent<Quitter>();
  go->AddComponent<enginetest::Recorder>(&journal, "q");
  EXPECT_EQ(Player::run(), 3);
  EXPECT_TRUE(Application::isQuitting());
  EXPECT_EQ(journal.back(), "q.Quit");
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "q.LateUpdate"), 3);  // the third frame finished
}

TEST(PlayerTest, EveryEndingOfARunDeliversOnApplicationQuitOnce) {
  // A limit in frames and one in seconds end a run by different conditions, and both must deliver
  // the message. At 0.1 s a step the second run ends by time.
  for (Player::RunLimits limits : {Player::RunLimits{.maxFrames = 4}, Player::RunLimits{.maxSeconds = 0.5}}) {
    std::vector<std::string> journal;
    engine::testing::World world(0.1);
    GameObject::Create("Q")->AddComponent<enginetest::Recorder>(&journal, "q");
    Player::run(limits);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "q.Quit"), 1);
    EXPECT_EQ(journal.back(), "q.Quit");
    // The run has already delivered the message, so sending it again must not reach the component
    // twice.
    Player::sendApplicationQuit();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "q.Quit"), 1);
  }
}

TEST(PlayerTest, RunStopsAtItsFrameOrTimeLimit) {
  engine::testing::World world(0.1);
  EXPECT_EQ(Player::run({.maxFrames = 5}), 5);
  // 1.0 s at 0.1 s a step is 10 frames. Limits and results count from the start of this run, while
  // Time::frameCount goes on from the 5 before it.
  EXPECT_EQ(Player::run({.maxSeconds = 1.0}), 10);
  EXPECT_EQ(Time::frameCount(), 15);
}

TEST(PlayerTest, ARealRunIsPacedToTheTargetFrameRate) {
  engine::testing::World world(0);  // no fixed step: real time
  // VSync is turned off so that the target frame rate sets the pace.
  engine::QualitySettings::setVSyncCount(0);
  Application::setTargetFrameRate(100);
  auto start = std::chrono::steady_clock::now();
  Player::run({.maxFrames = 6});
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The waits add up to 50 ms, and 45 leaves some slack for the timer. There is no upper bound, as
  // a busy machine may take longer.
  EXPECT_GE(elapsed, 0.045);  // five waits of 10 ms between six frames
  EXPECT_GT(Time::unscaledTime(), 0.04);
}

TEST(PlayerTest, WorldGivesEachRunItsOwnFoldersAndResetsSettings) {
  // Kept outside the block, because the path is checked again after the world has gone.
  std::string persistent;
  {
    engine::testing::World world;
    persistent = world.persistentPath();
    EXPECT_EQ(Application::persistentDataPath(), persistent);
    EXPECT_EQ(Application::streamingAssetsPath(), world.packagePath());
    EXPECT_TRUE(std::filesystem::is_directory(persistent));
    // The platform and the quit flag are changed here to show below that the next world puts them
    // back.
    Application::setPlatform(engine::RuntimePlatform::IPhonePlayer);
    Application::Quit();
    world.step();
    // One step has been made, so frame 5 is reached within the 10 allowed. The next call uses up
    // its 3 frames without success and returns false, which leaves the count at 8.
    EXPECT_TRUE(world.runUntil([] { return Time::frameCount() == 5; }, 10));
    EXPECT_FALSE(world.runUntil([] { return false; }, 3));
    EXPECT_EQ(Time::frameCount(), 8);
  }
  // The folder goes away together with its world.
  EXPECT_FALSE(std::filesystem::exists(persistent));
  engine::testing::World next;
  EXPECT_EQ(Application::platform(), engine::RuntimePlatform::Android);
  EXPECT_FALSE(Application::isQuitting());
  EXPECT_EQ(Time::frameCount(), 0);
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->rootCount(), 0);
}

TEST(PlayerTest, MainCameraPrefersTheMarkedOne) {
  engine::testing::World world;
  EXPECT_EQ(engine::Camera::main(), nullptr);
  auto* first = GameObject::Create("First")->AddComponent<engine::Camera>();
  auto* marked = GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
  // With no camera marked, the first one made is used.
  EXPECT_EQ(engine::Camera::main(), first);
  marked->setMainCamera(true);
  EXPECT_EQ(engine::Camera::main(), marked);
  marked->gameObject()->SetActive(false);
  // A mark on an inactive camera does not count, so the choice falls back to the unmarked one.
  EXPECT_EQ(engine::Camera::main(), first);
}

}  // namespace
