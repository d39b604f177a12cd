/*
 * Checks how host code holds Lua functions and tables, calls them, and what such references do
 * after an error, a release or a disposal. Each test loads Lua source with run, fetches typed
 * references through getGlobal, uses them from the host and checks the outcome through results,
 * Lua asserts or the captured log. Scheduler is the part that Lua calls back into: its resume
 * functions wait in one static deque, so the fixture empties that deque before and after a test.
 */
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>

#include "LuaTest.h"
#include "TestClasses.h"
#include "platform/luavm/Class.h"
#include "platform/luavm/Function.h"
#include "platform/luavm/Table.h"
#include "platform/luavm/Value.h"

namespace luavmtest {
namespace {

using luavm::Function;
using luavm::Table;
using luavm::Value;

// A host wait in miniature: Lua hands over the function that resumes it; the host calls it later.
struct Scheduler {
  // Static, so it outlives any one environment; an entry left behind would refer to an environment
  // that is gone.
  static inline std::deque<Function<void()>> pending;
  // The first argument is ignored. Declared as Value, it accepts the nil that the coroutine test
  // passes.
  static void Yieldk(const Value&, Function<void()> resume) { pending.push_back(std::move(resume)); }
  // Runs dispose from inside a call made by Lua, while the Lua stack is still in use.
  static void disposeCurrent() { luavm::Env::current()->dispose(); }
};

class LuaCallback : public LuaTest {
 protected:
  // The comma expression ends in true, so the static registers Scheduler at the first construction
  // and is skipped later. The base constructor has already created env by then, so the first
  // fixture describes the class after its environment exists.
  LuaCallback() {
    static const bool described = (luavm::Class<Scheduler>("Scheduler")
                                       .function<&Scheduler::Yieldk>("Yieldk")
                                       .function<&Scheduler::disposeCurrent>("disposeCurrent"),
                                   true);
    (void)described;
    Scheduler::pending.clear();
  }
  // Runs before the base class destroys env, so queued functions are dropped while their
  // environment is still there.
  ~LuaCallback() override { Scheduler::pending.clear(); }
};

TEST_F(LuaCallback, GlobalsReadAsTypedCallbacks) {
  // An undefined global gives an empty optional, not a callable that fails later.
  EXPECT_FALSE(env->getGlobal<Function<void(std::string, int32_t, bool)>>("OnNetworkMsg"));
  run(R"(
    function add(a, b) return a + b end
    received = {}
    function OnNetworkMsg(msg, code, reconnect) received[#received + 1] = msg .. code .. tostring(reconnect) end
  )");
  auto add = env->getGlobal<Function<int(int, int)>>("add");
  ASSERT_TRUE(add);
  EXPECT_EQ((*add)(2, 3), 5);
  // The call operator returns the bare int, while call wraps it in a Result that can carry an
  // error instead.
  luavm::Result<int> sum = add->call(4, 5);
  ASSERT_TRUE(sum.ok()) << sum.error();
  EXPECT_EQ(sum.value(), 9);

  auto onMessage = env->getGlobal<Function<void(std::string, int32_t, bool)>>("OnNetworkMsg");
  ASSERT_TRUE(onMessage);
  (*onMessage)("hello", 3, true);
  // The code must arrive as a Lua integer: a float would be joined into the text as 3.0 and the
  // comparison would fail.
  run("assert(received[1] == 'hello3true')");
}

TEST_F(LuaCallback, ErrorsAreContainedAndLogged) {
  run(R"(
    function bad() error('callback failed') end
    function wrongType() return 'text' end
  )");
  auto bad = env->getGlobal<Function<int()>>("bad");
  ASSERT_TRUE(bad);
  // The call operator has no way to return an error, so the caller gets 0 and the message with its
  // traceback goes to the log.
  EXPECT_EQ((*bad)(), 0);
  EXPECT_TRUE(log.containsError("callback failed"));
  EXPECT_TRUE(log.containsError("stack traceback:"));

  luavm::Result<int> failed = bad->call();
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.error().find("callback failed"), std::string::npos);

  auto wrong = env->getGlobal<Function<int()>>("wrongType");
  // The Lua function itself succeeds here; the error comes from converting its string result to
  // int.
  EXPECT_NE(wrong->call().error().find("wrong type (string)"), std::string::npos);
  // Fetching checks that the global is a function, not that the signature suits it: bad was read
  // as returning int before and as taking and returning a string now.
  auto wrongText = env->getGlobal<Function<std::string(std::string)>>("bad");
  EXPECT_NE(wrongText->call("x").error().find("callback failed"), std::string::npos);

  // Lua calls the host, whose callback fails: the host carries on and so does Lua.
  log.clear();
  // Counter::add invokes onChanged through the call operator, which logs the error and returns, so
  // add still gives 0 + 1 = 1.
  run("local c = CS.Counter(); c.onChanged = function() error('inner') end; assert(c:add(1) == 1)");
  EXPECT_TRUE(log.containsError("inner"));
}

TEST_F(LuaCallback, ReleasedCallbacksAreInertAndLog) {
  run("calls = 0 function count() calls = calls + 1 end holder = CS.Counter() holder.onChanged = count");
  auto count = env->getGlobal<Function<void()>>("count");
  auto table = env->getGlobal<Table>("_G");
  ASSERT_TRUE(count && table);
  (*count)();
  // Cuts the host's references only. The function count stays alive in Lua, both as a global and
  // as the holder's callback.
  env->releaseCallbacks();
  log.clear();

  (*count)();
  EXPECT_TRUE(log.containsError("released"));
  EXPECT_FALSE(count->call().ok());
  // Tables are released as well: calls is 1 in Lua by now, yet the old reference reads nothing.
  EXPECT_EQ(table->get<int>("calls"), std::nullopt);
  run("holder:add(1)");  // the callback field was bound before the release
  // Still 1, from the call made before the release; neither the released reference nor the
  // holder's callback added to it.
  EXPECT_EQ(env->getGlobal<int>("calls"), 1);

  // The release affects existing references, not the environment, so fetching the same global
  // again gives a working function.
  auto fresh = env->getGlobal<Function<void()>>("count");
  (*fresh)();
  EXPECT_EQ(env->getGlobal<int>("calls"), 2);
}

TEST_F(LuaCallback, CallbackOfADisposedEnvironmentIsDropped) {
  run("function f() return 1 end t = {}");
  auto f = env->getGlobal<Function<int()>>("f");
  auto t = env->getGlobal<Table>("t");
  ASSERT_TRUE(f && t);
  env->dispose();
  log.clear();
  EXPECT_EQ((*f)(), 0);
  EXPECT_FALSE(t->set("x", 1));
  // Unlike a released callback, one whose environment is disposed stays silent when called; only
  // the Result from call tells why nothing ran.
  EXPECT_TRUE(log.lines().empty());
  EXPECT_NE(f->call().error().find("disposed"), std::string::npos);
  env.reset();  // references outlive their environment
  EXPECT_EQ((*f)(), 0);
}

TEST_F(LuaCallback, HostResumesACoroutineThroughAStoredCallback) {
  // The closure given to Yieldk captures the coroutine before it yields, so the host can resume it
  // later from outside. The assert around coroutine.resume turns a failure inside the coroutine
  // into an error of the callback.
  run(R"(
    local Yieldk = CS.Scheduler.Yieldk
    local function wait()
      local co = coroutine.running()
      Yieldk(nil, function() assert(coroutine.resume(co)) end)
      coroutine.yield()
    end
    steps = {}
    local co = coroutine.create(function()
      for i = 1, 3 do steps[#steps + 1] = i; wait() end
      steps[#steps + 1] = 'done'
    end)
    assert(coroutine.resume(co))
  )");
  int resumed = 0;
  while (!Scheduler::pending.empty()) {
    // The function is moved out and popped before it is called, because resuming runs Lua code
    // that may push the next one onto the same deque.
    Function<void()> resume = std::move(Scheduler::pending.front());
    Scheduler::pending.pop_front();
    resume();
    ++resumed;
  }
  // The first run stops in the wait for i = 1. Resumes one and two record 2 and 3 and queue again,
  // the third records 'done' and queues nothing, which ends the loop.
  EXPECT_EQ(resumed, 3);
  run("assert(#steps == 4 and steps[3] == 3 and steps[4] == 'done')");
  EXPECT_FALSE(log.containsError(""));
}

TEST_F(LuaCallback, TablesReadWriteAndCall) {
  run(R"(
    delegate = setmetatable({ count = 2, name = 'list' },
                            { __index = { GetSize = function(i) return i * 1.5 end } })
    function delegate.OnItem(item) lastItem = item end
  )");
  auto t = env->getGlobal<Table>("delegate");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->get<int>("count"), 2);
  EXPECT_EQ(t->get<std::string>("name"), "list");
  // A field of the wrong type reads the same as an absent one: both give nullopt.
  EXPECT_EQ(t->get<int>("name"), std::nullopt);
  EXPECT_EQ(t->get<int>("absent"), std::nullopt);
  EXPECT_TRUE(t->hasFunction("GetSize"));  // found through __index, as Lua code would
  EXPECT_FALSE(t->hasFunction("count"));

  luavm::Result<float> size = t->call<float>("GetSize", 2);
  ASSERT_TRUE(size.ok()) << size.error();
  EXPECT_FLOAT_EQ(size.value(), 3.0f);
  EXPECT_TRUE(t->call("OnItem", "row").ok());
  run("assert(lastItem == 'row')");
  EXPECT_NE(t->call("missing").error().find("field 'missing' is not a function"), std::string::npos);
  // After a failed call orLog yields 0.0f and writes the error to the log, whereas the Result
  // checked above merely carried it.
  EXPECT_EQ(std::move(t->call<float>("missing")).orLog(), 0.0f);
  EXPECT_TRUE(log.containsError("not a function"));

  EXPECT_TRUE(t->set("count", 5));
  EXPECT_TRUE(t->set(1, "first"));
  run("assert(delegate.count == 5 and delegate[1] == 'first')");
  // Only the sequence counts: delegate[1] is the single element, and string keys do not add to the
  // length.
  EXPECT_EQ(t->length(), 1u);

  std::set<std::string> keys;
  EXPECT_TRUE(t->forEach([&](const Value& key, const Value&) {
    if (auto text = key.as<std::string>()) keys.insert(*text);
  }));
  // Key 1 is an integer but converts to the text 1. GetSize is missing because traversal visits
  // the table's own entries and not those behind __index.
  EXPECT_EQ(keys, (std::set<std::string>{"1", "count", "name", "OnItem"}));

  Table fresh = Table::create(*env);
  EXPECT_TRUE(fresh.set("answer", 42));
  ASSERT_TRUE(env->setGlobal("fresh", fresh).ok());
  run("assert(fresh.answer == 42)");
}

TEST_F(LuaCallback, ValuesHoldAnyLuaValue) {
  run("number = 7 text = 'seven' list = {1, 2}");
  auto number = env->getGlobal<Value>("number");
  ASSERT_TRUE(number);
  EXPECT_EQ(number->type(), luavm::Type::Number);
  EXPECT_EQ(number->as<int>(), 7);
  EXPECT_EQ(number->as<Table>(), std::nullopt);
  auto list = env->getGlobal<Value>("list");
  ASSERT_TRUE(list);
  auto asTable = list->as<Table>();
  ASSERT_TRUE(asTable);
  EXPECT_EQ(asTable->length(), 2u);
  // A Value can be written back without naming its C++ type.
  ASSERT_TRUE(env->setGlobal("copy", *number).ok());
  run("assert(copy == 7)");
}

TEST_F(LuaCallback, DisposingInsideACallWaitsForItsEnd) {
  run("function later() return 1 end");
  auto later = env->getGlobal<Function<int()>>("later");
  luavm::Result<> result = env->doString("CS.Scheduler.disposeCurrent(); finished = true");
  // Success means the assignment after disposeCurrent still ran on a live state; the environment
  // gives that state up once the chunk has returned.
  EXPECT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(env->disposed());
  EXPECT_EQ(env->state(), nullptr);
  EXPECT_EQ((*later)(), 0);
}

}  // namespace
}  // namespace luavmtest
