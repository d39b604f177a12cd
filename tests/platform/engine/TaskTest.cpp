/*
 * Checks when coroutine tasks and stepped routines run, wait, end and release their frames under a
 * TaskRunner. A coroutine body runs to its first wait as soon as it is called; after that the
 * runner resumes it during the frames that the world advances. Many tests note a resumption
 * together with its frame number, counted from 0, so the expected journal fixes both order and
 * timing. A handle reports that a task is over, and wasStopped() tells a normal end from a stop or
 * an exception.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/CompletableOperation.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Player.h"
#include "platform/engine/TaskRunner.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/testing/World.h"
#include "support/LogCapture.h"

using engine::AsyncOperationPtr;
using engine::GameObject;
using engine::NextFrame;
using engine::Task;
using engine::TaskHandle;
using engine::TaskRunner;
using engine::Time;
using engine::WaitForEndOfFrame;
using engine::WaitForSeconds;

namespace {

// Counts live coroutine frames: a local of this type lives exactly as long as its frame.
struct FrameProbe {
  // Shared by all tests in the process, so a frame leaked by one test would upset the counts in
  // later ones.
  static inline int alive = 0;
  FrameProbe() { ++alive; }
  ~FrameProbe() { --alive; }
};

struct TaskTest : ::testing::Test {
  std::vector<std::string> journal;  // outlives the world, whose teardown still runs hooks
  engine::testing::World world;
  // Declared after `world` because members are initialised in declaration order, and the object
  // has to be created in a world that exists.
  TaskRunner* runner = GameObject::Create("Runner")->AddComponent<TaskRunner>();

  void note(const std::string& what) { journal.push_back(what + "@" + std::to_string(Time::frameCount())); }
};

TEST_F(TaskTest, StartsEagerlyAndResumesOnTheNextFrame) {
  // The lambda captures nothing and takes the fixture as a parameter. Parameters are copied into
  // the coroutine frame, while captures stay in the lambda object, which may be gone by the time
  // the task resumes.
  auto body = [](TaskTest* t) -> Task {
    t->note("start");
    co_await NextFrame{};
    t->note("after next frame");
    co_await NextFrame{};
    t->note("end");
  };
  TaskHandle handle = runner->StartCoroutine(body(this));
  EXPECT_THAT(journal, ::testing::ElementsAre("start@0"));
  EXPECT_FALSE(handle.isDone());
  // Two waits end the task in frame 2; the third frame shows that nothing more happens afterwards.
  world.step(3);
  EXPECT_THAT(journal, ::testing::ElementsAre("start@0", "after next frame@1", "end@2"));
  EXPECT_TRUE(handle.isDone());
  EXPECT_FALSE(handle.wasStopped());
  EXPECT_EQ(runner->taskCount(), 0u);
}

TEST_F(TaskTest, WaitsForSecondsOfGameTime) {
  auto body = [](TaskTest* t) -> Task {
    co_await WaitForSeconds{2};
    t->note("two seconds");
  };
  runner->StartCoroutine(body(this));
  // At 1/60 s a frame, 119 frames make about 1.983 s, just short of the 2 s asked for.
  world.step(119);
  EXPECT_TRUE(journal.empty());
  world.step();
  EXPECT_THAT(journal, ::testing::ElementsAre("two seconds@120"));  // 2 s at 1/60 s a frame

  journal.clear();
  Time::setTimeScale(0.5);
  runner->StartCoroutine(body(this));
  // At half speed a frame is worth 1/120 s of game time, so 2 s takes 240 frames and 239 must not
  // be enough.
  world.step(239);
  EXPECT_TRUE(journal.empty());
  world.step();
  EXPECT_EQ(journal.size(), 1u);
}

TEST_F(TaskTest, WaitForEndOfFrameResumesAfterLateUpdateOfTheSameFrame) {
  struct Late : engine::Component {
    TaskTest* t = nullptr;
    void LateUpdate() override { t->note("late"); }
    void Update() override {
      // Starts the task once, from Update of frame 1, so its first wait begins before that frame's
      // LateUpdate. The second wait begins at the end of frame 1 and must last until the end of
      // frame 2 instead of resuming at once.
      if (Time::frameCount() != 1) return;
      auto body = [](TaskTest* tt) -> Task {
        co_await WaitForEndOfFrame{};
        tt->note("end of frame");
        co_await WaitForEndOfFrame{};
        tt->note("end of next frame");
      };
      gameObject()->GetComponent<TaskRunner>()->StartCoroutine(body(t));
    }
  };
  runner->gameObject()->AddComponent<Late>()->t = this;
  world.step(2);
  EXPECT_THAT(journal, ::testing::ElementsAre("late@1", "end of frame@1", "late@2", "end of next frame@2"));
}

TEST_F(TaskTest, WaitsOnAnAsyncOperationAndOnAnotherTask) {
  auto op = engine::CompletableOperation::make();
  auto waitOp = [](TaskTest* t, AsyncOperationPtr o) -> Task {
    co_await o;
    t->note("op done");
  };
  TaskHandle opTask = runner->StartCoroutine(waitOp(this, op));
  auto waitTask = [](TaskTest* t, TaskHandle other) -> Task {
    co_await other;
    t->note("other task done");
  };
  runner->StartCoroutine(waitTask(this, opTask));
  // Three idle frames show that neither task moves while the operation is open, so the step after
  // finish() is frame 4.
  world.step(3);
  EXPECT_TRUE(journal.empty());

  op->finish();
  world.step();
  // The waiter resumes in the same frame the task it waits on ended.
  EXPECT_THAT(journal, ::testing::ElementsAre("op done@4", "other task done@4"));
}

TEST_F(TaskTest, AWaitOnAnAlreadyFinishedOperationStillSuspendsUntilTheTaskPass) {
  auto op = engine::CompletableOperation::make();
  op->finish();
  auto body = [](TaskTest* t, AsyncOperationPtr o) -> Task {
    co_await o;
    t->note("resumed");
  };
  runner->StartCoroutine(body(this, op));
  EXPECT_TRUE(journal.empty());  // never resumed inside the call that started it
  world.step();
  EXPECT_THAT(journal, ::testing::ElementsAre("resumed@1"));
}

TEST_F(TaskTest, StoppedTasksNeverResumeAndTheirFramesAreFreed) {
  auto body = [](TaskTest* t) -> Task {
    FrameProbe probe;
    co_await NextFrame{};
    t->note("resumed");
  };
  TaskHandle one = runner->StartCoroutine(body(this));
  TaskHandle two = runner->StartCoroutine(body(this));
  TaskHandle three = runner->StartCoroutine(body(this));
  // Each call to body has already run to its first wait, so three probes exist before any frame is
  // stepped.
  EXPECT_EQ(FrameProbe::alive, 3);
  int doneCallbacks = 0;
  one.onDone([&] { ++doneCallbacks; });

  // The frame is freed, the handle marked and the callback run before StopCoroutine returns; no
  // step is needed.
  runner->StopCoroutine(one);
  EXPECT_EQ(FrameProbe::alive, 2);
  EXPECT_TRUE(one.isDone());
  EXPECT_TRUE(one.wasStopped());
  EXPECT_EQ(doneCallbacks, 1);

  runner->StopAllCoroutines();
  EXPECT_EQ(FrameProbe::alive, 0);
  world.step(3);
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(two.isDone() && three.isDone());
}

TEST_F(TaskTest, DestroyingOrDeactivatingTheRunnerStopsItsTasks) {
  auto body = [](TaskTest* t) -> Task {
    FrameProbe probe;
    for (;;) {
      co_await NextFrame{};
      t->note("tick");
    }
  };
  TaskHandle handle = runner->StartCoroutine(body(this));
  world.step();
  EXPECT_EQ(journal.size(), 1u);

  // Deactivation ends the task at once, although its endless loop would never finish by itself.
  runner->gameObject()->SetActive(false);
  EXPECT_TRUE(handle.isDone());
  EXPECT_EQ(FrameProbe::alive, 0);

  testsupport::LogCapture log;
  TaskHandle refused = runner->StartCoroutine(body(this));  // ran to its first wait, then stopped
  EXPECT_TRUE(refused.isDone());
  EXPECT_TRUE(log.containsError("cannot start on Runner"));
  EXPECT_EQ(FrameProbe::alive, 0);

  runner->gameObject()->SetActive(true);
  TaskHandle again = runner->StartCoroutine(body(this));
  engine::Object::DestroyImmediate(runner->gameObject());
  EXPECT_TRUE(again.isDone());
  EXPECT_EQ(FrameProbe::alive, 0);
  world.step(2);
  // Still the one tick from the first step: neither the refused task nor the later one got past
  // its first wait.
  EXPECT_EQ(journal.size(), 1u);
  EXPECT_TRUE(again.isDone());  // the handle outlives its runner
}

TEST_F(TaskTest, ATaskCanStopItselfOrDestroyItsRunnerFromInside) {
  auto stopSelf = [](TaskTest* t, TaskRunner* r, TaskHandle* self) -> Task {
    FrameProbe probe;
    co_await NextFrame{};
    // A running task cannot have its frame freed under it, so the stop takes effect when the body
    // reaches its next wait.
    r->StopCoroutine(*self);
    t->note("still runs to its next wait");
    co_await NextFrame{};
    t->note("never");
  };
  TaskHandle self;
  // `self` is filled in only when StartCoroutine returns, and by then the body has run to its
  // first wait. The body therefore takes a pointer and reads it only after that wait.
  self = runner->StartCoroutine(stopSelf(this, runner, &self));
  world.step(3);
  EXPECT_THAT(journal, ::testing::ElementsAre("still runs to its next wait@1"));
  EXPECT_EQ(FrameProbe::alive, 0);

  auto destroyRunner = [](TaskRunner* r) -> Task {
    FrameProbe probe;
    co_await NextFrame{};
    // The runner goes away while its own task is running. The coroutine frame lives on until the
    // next wait, but `r` must not be used after this line.
    engine::Object::DestroyImmediate(r->gameObject());
    co_await NextFrame{};
  };
  TaskHandle handle = runner->StartCoroutine(destroyRunner(runner));
  world.step(2);
  EXPECT_TRUE(handle.wasStopped());
  EXPECT_EQ(FrameProbe::alive, 0);
}

TEST_F(TaskTest, AnExceptionEndsTheTaskAndIsLogged) {
  testsupport::LogCapture log;
  auto body = [](TaskTest* t) -> Task {
    FrameProbe probe;
    co_await NextFrame{};
    t->note("before throw");
    throw std::runtime_error("task failure");
  };
  TaskHandle handle = runner->StartCoroutine(body(this));
  world.step(2);
  EXPECT_TRUE(handle.isDone());
  // An exception counts as a stop, not as a normal end, and it does not escape through
  // world.step().
  EXPECT_TRUE(handle.wasStopped());
  EXPECT_EQ(FrameProbe::alive, 0);
  // Fatal on mismatch, because the checks below index the first line.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].type, engine::LogType::Exception);
  EXPECT_THAT(log.lines()[0].text, ::testing::HasSubstr("task failure"));
}

TEST_F(TaskTest, ATaskDroppedWithoutARunnerIsStopped) {
  auto body = []() -> Task {
    FrameProbe probe;
    co_await NextFrame{};
  };
  TaskHandle handle;
  {
    // Without a runner the Task object owns the frame, so leaving this block frees it, while the
    // handle survives to report the stop.
    Task task = body();
    handle = task.handle();
    EXPECT_EQ(FrameProbe::alive, 1);
  }
  EXPECT_EQ(FrameProbe::alive, 0);
  EXPECT_TRUE(handle.wasStopped());
  int calls = 0;
  handle.onDone([&] { ++calls; });  // already done: at once
  EXPECT_EQ(calls, 1);
}

// A routine stepped from outside, like a Lua table with MoveNext and Current.
struct ScriptedRoutine : engine::Routine {
  std::vector<engine::Wait> steps;
  std::vector<std::string>* journal;
  std::string label;
  size_t index = 0;
  ScriptedRoutine(std::vector<engine::Wait> s, std::vector<std::string>* j, std::string l)
      : steps(std::move(s)), journal(j), label(std::move(l)) {}
  bool MoveNext() override {
    journal->push_back(label + " step " + std::to_string(index) + "@" + std::to_string(Time::frameCount()));
    // Compares the old index, then advances it. With three steps the calls see 0, 1 and 2 and
    // return true; the fourth sees 3 and returns false, so the journal gets one entry more than
    // there are steps.
    return index++ < steps.size();
  }
  // Valid only after MoveNext has returned true: the index has already moved on, so the wait for
  // that step sits one place back.
  engine::Wait Current() override { return steps[index - 1]; }
};

TEST_F(TaskTest, RoutinesAreSteppedAndNestedRoutinesRunFirst) {
  auto inner = std::make_shared<ScriptedRoutine>(std::vector<engine::Wait>{NextFrame{}}, &journal, "inner");
  auto outer = std::make_shared<ScriptedRoutine>(
      std::vector<engine::Wait>{NextFrame{}, std::shared_ptr<engine::Routine>(inner), WaitForSeconds{0.05}},
      &journal, "outer");
  TaskHandle handle = runner->StartCoroutine(outer);
  EXPECT_THAT(journal, ::testing::ElementsAre("outer step 0@0"));
  world.runUntil([&] { return handle.isDone(); }, 20);
  // Outer step 1 yields the inner routine, which takes its first step in the same frame 1. Inner
  // ends in frame 2 and outer goes on in that frame with a wait of 0.05 s, which is three frames
  // of 1/60 s, hence step 3 in frame 5.
  EXPECT_THAT(journal, ::testing::ElementsAre("outer step 0@0", "outer step 1@1", "inner step 0@1",
                                              "inner step 1@2", "outer step 2@2", "outer step 3@5"));
}

TEST_F(TaskTest, HandlesCanBeWaitedOnThroughCallbacks) {
  auto body = []() -> Task { co_await NextFrame{}; };
  TaskHandle handle = runner->StartCoroutine(body());
  int64_t calledAt = -1;
  handle.onDone([&] { calledAt = Time::frameCount(); });
  // Taken while the task is still waiting, to show that a copy follows the same task and not a
  // snapshot of its state.
  TaskHandle copy = handle;
  world.step();
  EXPECT_EQ(calledAt, 1);
  EXPECT_TRUE(copy.isDone());
  // A handle that was never given a task counts as done.
  EXPECT_TRUE(TaskHandle().isDone());
}

}  // namespace

// A routine whose step stops its own task (as Lua content does with StopCoroutine, StopAll or Destroy).
struct SelfStoppingRoutine : engine::Routine {
  std::function<void()> stop;
  std::vector<std::string>* journal;
  int steps = 0;
  TaskHandle* self = nullptr;
  bool MoveNext() override {
    // The first step comes from StartCoroutine and the second from frame 1, when the test's handle
    // is already set.
    if (++steps == 2) {
      stop();
      journal->push_back(self->isDone() ? "ended inside its step" : "still running until its step returns");
    }
    // Asks for another step even after the stop, so the runner has to notice the stop itself and
    // cannot rely on the return value.
    return true;
  }
  engine::Wait Current() override { return NextFrame{}; }
};

TEST_F(TaskTest, ARoutineThatStopsItsOwnTaskEndsAfterItsStepReturns) {
  const std::vector<std::pair<const char*, std::function<void(TaskHandle&)>>> stops = {
      {"StopCoroutine", [this](TaskHandle& self) { runner->StopCoroutine(self); }},
      {"StopAllCoroutines", [this](TaskHandle&) { runner->StopAllCoroutines(); }},
      {"DestroyImmediate", [this](TaskHandle&) { engine::Object::DestroyImmediate(runner); }},
  };
  for (const auto& [how, stop] : stops) {
    SCOPED_TRACE(how);
    journal.clear();
    runner = GameObject::Create("Runner")->AddComponent<TaskRunner>();  // the last case destroys its runner
    auto routine = std::make_shared<SelfStoppingRoutine>();
    TaskHandle self;
    routine->journal = &journal;
    routine->self = &self;
    routine->stop = [&stop, &self] { stop(self); };
    self = runner->StartCoroutine(routine);
    world.step(3);
    // The stop was requested inside the step, yet the handle must not report the end until
    // MoveNext has returned.
    EXPECT_THAT(journal, ::testing::ElementsAre("still running until its step returns"));
    EXPECT_TRUE(self.isDone());
    EXPECT_TRUE(self.wasStopped());
    EXPECT_EQ(routine->steps, 2) << "never stepped again";
  }

  // Stopping every task from the routine's first step, before the runner lists it, stops it too.
  runner = GameObject::Create("Runner")->AddComponent<TaskRunner>();
  auto first = std::make_shared<SelfStoppingRoutine>();
  TaskHandle self;
  // Starting at 1 makes the very first MoveNext count to 2, so the stop happens inside
  // StartCoroutine. `self` is still an empty handle at that moment and reports done, so the
  // journal text says nothing about this case and is not compared.
  first->steps = 1;
  first->journal = &journal;
  first->self = &self;
  first->stop = [this] { runner->StopAllCoroutines(); };
  self = runner->StartCoroutine(first);
  world.step(2);
  EXPECT_TRUE(self.wasStopped());
  EXPECT_EQ(first->steps, 2);
}
