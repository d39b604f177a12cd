/*
 * Runs Lua tables with a MoveNext function as engine tasks and checks when they step, wait and
 * end. A test defines its tables in Lua, start wraps one in a LuaRoutine and hands it to the task
 * runner, and the test world then advances frame by frame. The tables count their own steps, which
 * the host reads back to see how far each routine got.
 */
#include <gtest/gtest.h>

#include <memory>

#include "LuaTest.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TaskRunner.h"
#include "platform/engine/testing/World.h"
#include "platform/luavm/Class.h"
#include "platform/luavm/LuaRoutine.h"
#include "platform/luavm/Table.h"
#include "platform/luavm/Waits.h"

namespace luavmtest {
namespace {

// Registered as the factory, so a script writes CS.WaitForSeconds(0.5) and gets the engine's wait
// type.
engine::WaitForSeconds makeWaitForSeconds(double seconds) { return {seconds}; }

// Which alternative of engine::Wait a Lua value becomes.
struct WaitProbe {
  // The numbers compared in the last test are positions in engine::Wait, so reordering its
  // alternatives changes them.
  static size_t kind(const engine::Wait& wait) { return wait.index(); }
};

// Lua routines run as engine frame tasks: each step calls MoveNext, then the task waits on Current.
class LuaRoutineTest : public ::testing::Test {
 protected:
  // The world member is constructed before this body runs, so the game object is created inside
  // it.
  LuaRoutineTest() {
    static const bool described = (luavm::Class<engine::WaitForSeconds>("WaitForSeconds").factory<&makeWaitForSeconds>(),
                                   luavm::Class<WaitProbe>("Waits").function<&WaitProbe::kind>("kind"), true);
    (void)described;
    env = luavm::Env::create();
    runner = engine::GameObject::Create("runner")->AddComponent<engine::TaskRunner>();
  }

  // The routine refers to the same Lua table as the global, so steps can watch the counter that
  // MoveNext changes.
  engine::TaskHandle start(const char* global) {
    auto table = env->getGlobal<luavm::Table>(global);
    EXPECT_TRUE(table);
    return runner->StartCoroutine(std::make_shared<luavm::LuaRoutine>(*table));
  }
  // Gives -1 when the field is absent or not an integer, a value no counter here reaches.
  int steps(const char* global) { return env->getGlobal<luavm::Table>(global)->get<int>("steps").value_or(-1); }

  testsupport::LogCapture log;
  engine::testing::World world;
  // Declared after world, so it is destroyed before it.
  std::unique_ptr<luavm::Env> env;
  engine::TaskRunner* runner = nullptr;
};

TEST_F(LuaRoutineTest, StepsOncePerFrameUntilMoveNextIsFalse) {
  ASSERT_TRUE(env->doString(R"(
    routine = { steps = 0 }
    function routine:MoveNext() self.steps = self.steps + 1; self.Current = nil; return self.steps < 3 end
  )").ok());
  engine::TaskHandle task = start("routine");
  EXPECT_EQ(steps("routine"), 1);  // started at once, up to its first wait
  world.step();
  EXPECT_EQ(steps("routine"), 2);
  EXPECT_TRUE(world.runUntil([&] { return task.isDone(); }, 5));
  // MoveNext returns 1 < 3 and 2 < 3 as true, then 3 < 3 as false, so the third step is the last.
  EXPECT_EQ(steps("routine"), 3);
}

TEST_F(LuaRoutineTest, WaitsOnTimeAndOnNestedRoutines) {
  ASSERT_TRUE(env->doString(R"(
    inner = { steps = 0 }
    function inner:MoveNext() self.steps = self.steps + 1; return self.steps < 2 end
    outer = { steps = 0 }
    function outer:MoveNext()
      self.steps = self.steps + 1
      if self.steps == 1 then self.Current = CS.WaitForSeconds(0.5) return true end
      if self.steps == 2 then self.Current = inner return true end
      return false
    end
  )").ok());
  engine::TaskHandle task = start("outer");
  // The test depends on frame length: 20 frames must last less than 0.5 seconds, and up to 30 more
  // must pass that mark.
  world.step(20);
  EXPECT_EQ(steps("outer"), 1);  // still within half a second
  EXPECT_TRUE(world.runUntil([&] { return steps("outer") == 2; }, 30));
  EXPECT_TRUE(world.runUntil([&] { return task.isDone(); }, 10));
  // The nested routine ends at its second step, since 2 < 2 is false; only then does outer take
  // its third step and finish.
  EXPECT_EQ(steps("inner"), 2);
  EXPECT_EQ(steps("outer"), 3);
}

TEST_F(LuaRoutineTest, AFailingOrOrphanedRoutineEnds) {
  ASSERT_TRUE(env->doString(R"(
    broken = {}
    function broken:MoveNext() error('no next step') end
    endless = { steps = 0 }
    function endless:MoveNext() self.steps = self.steps + 1 return true end
  )").ok());
  engine::TaskHandle failing = start("broken");
  // An error in MoveNext ends the task instead of being retried at each frame.
  EXPECT_TRUE(world.runUntil([&] { return failing.isDone(); }, 3));
  EXPECT_TRUE(log.containsError("no next step"));

  engine::TaskHandle endless = start("endless");
  world.step(3);
  EXPECT_FALSE(endless.isDone());
  // The routine would go on forever by itself, so the task can only end because its environment is
  // gone.
  env->dispose();
  EXPECT_TRUE(world.runUntil([&] { return endless.isDone(); }, 3));
}

TEST_F(LuaRoutineTest, LuaValuesBecomeWaits) {
  // A table becomes a routine only through its MoveNext function: an empty table gives 0 like any
  // value that is no wait.
  ASSERT_TRUE(env->doString(R"(
    local kind = CS.Waits.kind
    assert(kind(nil) == 0 and kind() == 0 and kind(42) == 0 and kind({}) == 0)    -- next frame
    assert(kind(CS.WaitForSeconds(2)) == 1)
    assert(kind({ MoveNext = function() return false end }) == 5)                -- a routine
  )").ok());
}

}  // namespace
}  // namespace luavmtest
