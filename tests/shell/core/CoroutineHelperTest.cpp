/*
 * Checks how tasks are started, chained and stopped on one hidden runner object that all callers
 * share. Each test builds its own World and moves time by stepping it, so frame counts and times
 * are exact. Most tests use a task that counts the frames it lives through: a counter that stands
 * still proves that the task was stopped.
 */
#include "shell/core/CoroutineHelper.h"

#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/testing/World.h"
#include "support/LogCapture.h"

using shell::CoroutineHelper;

namespace {

// Counts once when started and once per frame after that, so n steps give n + 1. The coroutine
// keeps the reference, so the counter must outlive the task.
engine::Task countFrames(int& counter) {
  for (;;) {
    ++counter;
    co_await engine::NextFrame{};
  }
}

engine::Task waitSeconds(double s) { co_await engine::WaitForSeconds{s}; }

TEST(CoroutineHelper, RunCreatesAHiddenRunnerKeptAcrossLoadsAndRunsAtOnce) {
  engine::testing::World world;
  int counter = 0;
  CoroutineHelper::Run(countFrames(counter));
  EXPECT_EQ(counter, 1) << "a started task runs up to its first wait within Run";
  auto* runnerObject = engine::GameObject::Find(CoroutineHelper::RunnerObjectName);
  ASSERT_NE(runnerObject, nullptr);
  EXPECT_TRUE(engine::hasFlag(runnerObject->hideFlags(), engine::HideFlags::HideAndDontSave));
  EXPECT_TRUE(runnerObject->keptAcrossLoads());
  world.step(3);
  EXPECT_EQ(counter, 4);
}

TEST(CoroutineHelper, YieldkOnNothingCallsBackOnTheNextFrame) {
  engine::testing::World world;
  int64_t calledAt = -1;
  CoroutineHelper::Yieldk(engine::NextFrame{}, [&] { calledAt = engine::Time::frameCount(); });
  // Read after the call but in the same frame, so the callback is due exactly one frame later and
  // not within Yieldk itself.
  int64_t startedAt = engine::Time::frameCount();
  EXPECT_EQ(calledAt, -1);
  world.step();
  EXPECT_EQ(calledAt, startedAt + 1);
}

TEST(CoroutineHelper, YieldkOnSecondsAndOnATask) {
  engine::testing::World world(0.1);
  double calledAt = -1;
  CoroutineHelper::Yieldk(engine::WaitForSeconds{2}, [&] { calledAt = engine::Time::time(); });
  // With steps of 0.1 s the wait of 2 s ends near the 20th step. 19 steps are too few and 21 are
  // enough, and the tolerance allows for one step of rounding.
  world.step(19);
  EXPECT_LT(calledAt, 0);
  world.step(2);
  EXPECT_NEAR(calledAt, 2.0, 0.11);

  bool afterTask = false;
  engine::TaskHandle task = CoroutineHelper::Run(waitSeconds(0.5));
  CoroutineHelper::Yieldk(task, [&] {
    afterTask = true;
    EXPECT_TRUE(task.isDone());
  });
  EXPECT_TRUE(world.runUntil([&] { return afterTask; }, 20));
}

TEST(CoroutineHelper, DestroyStopsTasksForGoodAndTheNextRunMakesANewRunner) {
  engine::testing::World world;
  int counter = 0;
  bool called = false;
  CoroutineHelper::Run(countFrames(counter));
  CoroutineHelper::Yieldk(engine::WaitForSeconds{0.05}, [&] { called = true; });
  auto* first = CoroutineHelper::runner();
  // Destroy drops the running task and also the pending callback, so neither moves again during
  // the ten frames below.
  CoroutineHelper::Destroy();
  EXPECT_EQ(CoroutineHelper::runner(), nullptr);
  world.step(10);
  EXPECT_EQ(counter, 1);
  EXPECT_FALSE(called);

  int second = 0;
  CoroutineHelper::Run(countFrames(second));
  EXPECT_NE(CoroutineHelper::runner(), nullptr);
  EXPECT_NE(CoroutineHelper::runner(), first);
  world.step(2);
  // One count within Run and one for each of the two steps make 3, while the old task does not
  // come back with the new runner.
  EXPECT_EQ(second, 3);
  EXPECT_EQ(counter, 1);
}

TEST(CoroutineHelper, StopOneOrAllAndStoppingWithoutARunnerIsNoError) {
  engine::testing::World world;
  // No runner exists yet, and an empty handle refers to no task. These calls must do nothing.
  CoroutineHelper::StopAll();
  CoroutineHelper::StopCoroutine({});
  CoroutineHelper::Destroy();

  int a = 0, b = 0;
  auto ha = CoroutineHelper::Run(countFrames(a));
  CoroutineHelper::Run(countFrames(b));
  CoroutineHelper::StopCoroutine(ha);
  world.step(2);
  // a was stopped before its first frame and stays at 1, while b goes on to 1 + 2 = 3 until
  // StopAll.
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 3);
  CoroutineHelper::StopAll();
  world.step(2);
  EXPECT_EQ(b, 3);
}

}  // namespace
