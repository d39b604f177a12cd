/*
 * Exercises the Lua environment from the host: its life and the current one, globals, running and
 * evaluating text, module loaders, garbage collection and memory limits. Script failures come back
 * as results with an error text, and a callback that has no result to carry one leaves it in the
 * log. The memory tests cap the allocator to provoke failures, then check that the environment
 * still works or that its byte count adds up.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "LuaTest.h"
#include "TestClasses.h"
#include "platform/luavm/CappedAllocator.h"
#include "platform/luavm/Env.h"
#include "platform/luavm/Function.h"
#include "platform/luavm/Table.h"
#include "platform/luavm/Value.h"
#include "support/TempDir.h"

namespace luavmtest {
namespace {

using luavm::Env;

// Disposing the newest environment leaves no current one; it does not fall back to the first,
// which still runs code when used directly.
TEST(LuaEnvLifecycle, CurrentFollowsCreationAndDisposal) {
  auto first = Env::create();
  ASSERT_TRUE(first);
  EXPECT_EQ(Env::current(), first.get());
  auto second = Env::create();
  EXPECT_EQ(Env::current(), second.get());

  second->dispose();
  EXPECT_TRUE(second->disposed());
  EXPECT_EQ(Env::current(), nullptr);
  EXPECT_FALSE(second->doString("x = 1").ok());
  second->dispose();  // twice is harmless

  EXPECT_TRUE(first->doString("x = 1").ok());
  first.reset();
  second.reset();
  EXPECT_EQ(Env::current(), nullptr);
}

TEST(LuaEnvLifecycle, PrintWritesToStandardOutput) {
  auto env = Env::create();
  testing::internal::CaptureStdout();
  ASSERT_TRUE(env->doString("print('hello', 42)").ok());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "hello\t42\n");
}

using LuaEnv = LuaTest;

TEST_F(LuaEnv, GlobalsRoundTrip) {
  ASSERT_TRUE(env->setGlobal("_APP_VERSION_CODE", 1002003).ok());
  ASSERT_TRUE(env->setGlobal("_ANDROID", true).ok());
  ASSERT_TRUE(env->setGlobal("greeting", "hi").ok());
  run("assert(_APP_VERSION_CODE == 1002003 and math.type(_APP_VERSION_CODE) == 'integer')"
      "assert(_ANDROID == true and greeting == 'hi')"
      "answer = 6 * 7; word = 'lua'");
  EXPECT_EQ(env->getGlobal<int>("answer"), 42);
  EXPECT_EQ(env->getGlobal<std::string>("word"), "lua");
  // An absent global is an ordinary empty answer and is not logged, whereas one of the wrong type,
  // below, gives the same empty answer plus an error in the log.
  EXPECT_EQ(env->getGlobal<int>("missing"), std::nullopt);
  EXPECT_FALSE(log.containsError("missing"));

  EXPECT_EQ(env->getGlobal<int>("word"), std::nullopt);
  EXPECT_TRUE(log.containsError("global 'word' has an unexpected type"));
}

TEST_F(LuaEnv, ErrorsNameTheChunkAndCarryATraceback) {
  luavm::Result<> runtime = env->doString("local function f() error('boom') end\nf()", "chunk");
  ASSERT_FALSE(runtime.ok());
  EXPECT_NE(runtime.error().find("[string \"chunk\"]:1: boom"), std::string::npos) << runtime.error();
  EXPECT_NE(runtime.error().find("stack traceback:"), std::string::npos) << runtime.error();

  luavm::Result<> syntax = env->doString("x = = 1", "boot");
  ASSERT_FALSE(syntax.ok());
  EXPECT_NE(syntax.error().find("[string \"boot\"]:1:"), std::string::npos) << syntax.error();

  luavm::Result<> object = env->doString("error({})", "chunk");
  EXPECT_NE(object.error().find("(error object is a table value)"), std::string::npos) << object.error();
}

// Later results, such as 'second' here, are dropped. A chunk that returns nothing is still a
// success and gives nil.
TEST_F(LuaEnv, EvaluateGivesTheFirstResult) {
  luavm::Result<luavm::Value> table = env->evaluate("return { resVersion = 12 }, 'second'");
  ASSERT_TRUE(table.ok()) << table.error();
  auto params = table.value().as<luavm::Table>();
  ASSERT_TRUE(params);
  EXPECT_EQ(params->get<int>("resVersion"), 12);

  luavm::Result<luavm::Value> nothing = env->evaluate("local x = 1");
  ASSERT_TRUE(nothing.ok());
  EXPECT_TRUE(nothing.value().isNil());

  luavm::Result<luavm::Value> raised = env->evaluate("error('bad gateway')", "chunk");
  ASSERT_FALSE(raised.ok());
  EXPECT_NE(raised.error().find("[string \"chunk\"]:1: bad gateway"), std::string::npos) << raised.error();
  EXPECT_FALSE(env->evaluate("return = 1").ok());
}

TEST_F(LuaEnv, TextChunksOnly) {
  // To the Lua loader a chunk that starts with the escape byte is a precompiled one. Lua does not
  // verify bytecode, so a damaged chunk could crash the process.
  const std::string bytecode = "\x1bLua\x54";
  luavm::Result<> result = env->doString(bytecode, "chunk");
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().find("binary"), std::string::npos) << result.error();
}

TEST_F(LuaEnv, LoaderSuppliesModulesNamedAfterThem) {
  // Captured by reference, and gone before the fixture's environment is; the loader may run only
  // while this test's body does.
  std::vector<std::string> asked;
  env->addLoader([&](const std::string& name) -> std::optional<std::string> {
    asked.push_back(name);
    if (name == "greeter") return std::string("return { hello = function() return 'hi' end }");
    if (name == "broken") return std::string("local x = nil\nreturn x.field");
    return std::nullopt;
  });
  run("local g = require 'greeter'; assert(g.hello() == 'hi'); assert(require('greeter') == g)");
  EXPECT_EQ(asked, std::vector<std::string>{"greeter"});  // the second require hits package.loaded

  // The source fails on its second line, where x is nil, and the chunk carries the module's name,
  // so the position reads broken:2:.
  const std::string broken = failure("require 'broken'");
  EXPECT_NE(broken.find("broken:2:"), std::string::npos) << broken;

  const std::string missing = failure("require 'nothere'");
  EXPECT_NE(missing.find("module 'nothere' not found"), std::string::npos) << missing;
  EXPECT_NE(missing.find("no module 'nothere' in the host loader"), std::string::npos) << missing;
}

TEST_F(LuaEnv, LoaderThatThrowsRaisesFromRequire) {
  env->addLoader([](const std::string& name) -> std::optional<std::string> {
    throw std::runtime_error("checklist has no entry for " + name);
  });
  run("local ok, err = pcall(require, 'lost')"
      "assert(not ok and err:find('checklist has no entry for lost', 1, true), err)");
}

TEST_F(LuaEnv, LoadersComeBeforeTheFileSearchersInTheOrderAdded) {
  testsupport::TempDir dir;
  // The temporary stream closes at the end of the statement, so the file is complete before
  // require looks for it.
  std::ofstream(dir / "shadowed.lua") << "return 'from file'";
  ASSERT_TRUE(env->setGlobal("folder", dir.path()).ok());
  // The file becomes a third source for shadowed; the first loader has to win over both it and the
  // second loader.
  run("package.path = folder .. '/?.lua'");
  env->addLoader([](const std::string& name) -> std::optional<std::string> {
    if (name == "shadowed") return std::string("return 'first loader'");
    return std::nullopt;
  });
  env->addLoader([](const std::string& name) -> std::optional<std::string> {
    if (name == "shadowed" || name == "second") return std::string("return 'second loader'");
    return std::nullopt;
  });
  run("assert(require('shadowed') == 'first loader')"
      "assert(require('second') == 'second loader')");
}

TEST_F(LuaEnv, TickCollectsWhatLuaNoLongerHolds) {
  const int before = Counter::alive;
  run("local c = CS.Counter(); c = nil");
  run("held = CS.Counter(5)");
  EXPECT_EQ(Counter::alive, before + 2);
  // One tick need not finish a collection, so the unreachable counter may take many; the bound
  // ends the loop if it is never freed. The counter in held must survive.
  for (int i = 0; i < 10000 && Counter::alive > before + 1; ++i) env->tick();
  EXPECT_EQ(Counter::alive, before + 1);
  env.reset();
  EXPECT_EQ(Counter::alive, before);
}

TEST(LuaEnvMemory, OutOfMemoryIsReportedNotFatal) {
  describeTestClasses();
  testsupport::LogCapture log;
  // Half a MiB is enough to start a state but far too little for the 1e8 items below.
  auto allocator = std::make_shared<luavm::CappedAllocator>(512 * 1024);
  auto env = Env::create({allocator});
  ASSERT_TRUE(env);
  EXPECT_GT(allocator->used(), 0u);
  EXPECT_LE(allocator->used(), allocator->limit());

  luavm::Result<> grow = env->doString("local t = {} for i = 1, 1e8 do t[i] = i end");
  ASSERT_FALSE(grow.ok());
  EXPECT_NE(grow.error().find("not enough memory"), std::string::npos) << grow.error();

  // A conversion from the host that cannot get its memory fails the same way.
  luavm::Result<> push = env->doString("local list = CS.Conversions.bigList(100000)");
  ASSERT_FALSE(push.ok());
  EXPECT_NE(push.error().find("not enough memory"), std::string::npos) << push.error();

  ASSERT_TRUE(env->doString("function grow() local t = {} for i = 1, 1e8 do t[i] = i end end").ok());
  auto callback = env->getGlobal<luavm::Function<void()>>("grow");
  ASSERT_TRUE(callback);
  (*callback)();
  // A void callback has no result to carry the error, so the failure is logged.
  EXPECT_TRUE(log.containsError("not enough memory"));

  EXPECT_TRUE(env->doString("ok = 1 + 1").ok());
  EXPECT_EQ(env->getGlobal<int>("ok"), 2);
}

// A cap that stands in for a while passes every block to the state's own allocator, which keeps its count
// across blocks made under the cap and freed after it, and the other way round.
TEST(LuaEnvMemory, ACapForAWhileOverTheStatesOwnAllocator) {
  auto own = std::make_shared<luavm::CappedAllocator>(size_t{64} << 20);
  auto env = Env::create({own});
  ASSERT_TRUE(env);
  ASSERT_TRUE(env->doString("old = string.rep('o', 2^20)").ok());
  const size_t before = own->used();
  {
    // The scope is declared after the cap, so it ends first and the state stops using the cap
    // before the cap is destroyed.
    luavm::CappedAllocator cap(size_t{4} << 20, env->allocator());
    luavm::Allocator::Scope scope(env->state(), cap);
    // old was made before the cap and is freed under it; kept is made under the cap and freed
    // after it. The string of 2^23 bytes is 8 MiB, above the 4 MiB limit.
    ASSERT_TRUE(env->doString("old = nil collectgarbage() kept = string.rep('k', 2^20)").ok());
    luavm::Result<> big = env->doString("big = string.rep('b', 2^23)");
    ASSERT_FALSE(big.ok());
    EXPECT_NE(big.error().find("not enough memory"), std::string::npos) << big.error();
    EXPECT_EQ(cap.refusal(), luavm::CappedAllocator::Refusal::Limit);
    // A deadline of now has passed by the next allocation, so even 1 KiB is refused, and the
    // refusal names the deadline and not the limit.
    cap.setDeadline(luavm::CappedAllocator::Clock::now());
    EXPECT_FALSE(env->doString("late = string.rep('l', 2^10)").ok());
    EXPECT_EQ(cap.refusal(), luavm::CappedAllocator::Refusal::Deadline);
  }
  ASSERT_TRUE(env->doString("kept = nil collectgarbage() big = string.rep('b', 2^23)").ok());
  // The 1 MiB in old has gone since before was taken and big adds 8 MiB, which leaves a gain of
  // just over 7 MiB.
  EXPECT_GT(own->used(), before + (size_t{7} << 20));
  ASSERT_TRUE(env->doString("big = nil collectgarbage()").ok());
  EXPECT_LT(own->used(), before);
  // A block missed on either side of the cap would leave these two counts apart.
  EXPECT_EQ(own->used(), env->memoryInUse());
}

TEST(LuaEnvMemory, NoStateWithoutMemory) {
  testsupport::LogCapture log;
  // 2 KiB cannot hold a new state, so create gives back an empty pointer and logs an error.
  auto env = Env::create({std::make_shared<luavm::CappedAllocator>(2 * 1024)});
  EXPECT_FALSE(env);
  EXPECT_TRUE(log.containsError("[luavm.Env] cannot"));
}

}  // namespace
}  // namespace luavmtest
