// The binding against the same classes bound by hand with the raw Lua C API, side by side in one state.
// Each case loops inside Lua (or, for calls into Lua, in the host) so the per-call cost dominates; the
// table at the end gives nanoseconds per call and the ratio binding / raw.

#include <benchmark/benchmark.h>

#include <lauxlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchClasses.h"
#include "RatioReporter.h"
#include "RawApi.h"
#include "platform/luavm/Class.h"
#include "platform/luavm/Env.h"
#include "platform/luavm/Function.h"

namespace bench {
namespace {

// Calls made in one benchmark iteration. Every case also publishes it as the "calls" counter, by
// which RatioReporter divides.
constexpr int kCallsPerIteration = 1000;

// A single slot between Lua and the host: waitForHost stores the function that resumes the waiting
// coroutine, and bindingYieldResume takes it out.
luavm::Function<void()> pendingResume;
void waitForHost(luavm::Function<void()> resume) { pendingResume = std::move(resume); }

void describe() {
  // Calculator is given a constructor because the "create object" case calls the class itself.
  luavm::Class<Calculator>("Calculator").constructor<>().method<&Calculator::get>("get");
  luavm::Class<Gauge>("Gauge").method<&Gauge::get>("get").property<&Gauge::value>("value");
  // The casts choose one overload each, and all three share the Lua name "pick", so a call has to
  // be resolved by its argument's type.
  luavm::Class<Picker>("Picker")
      .method<static_cast<int (Picker::*)(int)>(&Picker::pick)>("pick")
      .method<static_cast<int (Picker::*)(double)>(&Picker::pick)>("pick")
      .method<static_cast<int (Picker::*)(const std::string&)>(&Picker::pick)>("pick");
  luavm::Class<Node>("Node").method<&Node::get>("get");
  luavm::Class<Shared>("Bench")
      .function<&bench::add>("Add")
      .function<&Shared::calculator>("calculator")
      .function<&Shared::gauge>("gauge")
      .function<&Shared::picker>("picker")
      .function<&Shared::node>("node")
      .function<&waitForHost>("Wait");
}

// One Lua state for all cases, built on first use. The classes are described before the state is
// created, and the raw versions are installed into that same state, so both sides run in the same
// heap.
luavm::Env& env() {
  static std::unique_ptr<luavm::Env> instance = [] {
    describe();
    auto e = luavm::Env::create();
    installRawApi(e->state());
    return e;
  }();
  return *instance;
}

void check(const luavm::Result<>& result) {
  if (!result) {
    std::fprintf(stderr, "benchmark setup failed: %s\n", result.error().c_str());
    std::exit(1);
  }
}

// Replaces every "API" in a Lua body by the table of one side: CS (the binding) or Raw.
std::string forSide(std::string body, const char* api) {
  // The search resumes where the replacement begins. That ends because neither "CS" nor "Raw"
  // contains "API"; for the binding, "API.Bench.Add" becomes "CS.Bench.Add".
  for (size_t at = body.find("API"); at != std::string::npos; at = body.find("API", at)) {
    body.replace(at, 3, api);
  }
  return body;
}

// A case that loops in Lua: `body` is the inside of function(n) ... end.
void luaLoop(benchmark::State& state, const char* api, const std::string& body) {
  luavm::Env& e = env();
  lua_State* L = e.state();
  check(e.doString("benchLoop = function(n) " + forSide(body, api) + " end"));
  lua_getglobal(L, "benchLoop");
  // luaL_ref pops the function and keeps it in the registry, so the timed loop fetches it by
  // number and a later case may reuse the global name.
  const int loop = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_gc(L, LUA_GCCOLLECT);  // every case starts from the same heap
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
    // The argument becomes `n` in the body, so the host enters Lua once for 1000 calls and the
    // cost of entering is spread thin.
    lua_pushinteger(L, kCallsPerIteration);
    if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
      // The message belongs to the Lua stack, so it is handed over before the pop. After
      // SkipWithError the loop has to be left at once.
      state.SkipWithError(lua_tostring(L, -1));
      lua_pop(L, 1);
      break;
    }
  }
  luaL_unref(L, LUA_REGISTRYINDEX, loop);
  lua_gc(L, LUA_GCCOLLECT);
  state.counters["calls"] = kCallsPerIteration;
}

struct LuaCase {
  const char* name;
  const char* body;
};

// "API" in each body is filled in by forSide. The overload case makes three calls per pass, with
// an integer, a float and a string, so its loop steps by 3 to stay at about n calls.
const LuaCase kLuaCases[] = {
    {"static function, local alias", "local add = API.Bench.Add for i = 1, n do add(i, 1) end"},
    {"static function via class table", "for i = 1, n do API.Bench.Add(i, 1) end"},
    {"method, class without properties", "local c = API.Bench.calculator() for i = 1, n do c:get() end"},
    {"method, class with properties", "local g = API.Bench.gauge() for i = 1, n do g:get() end"},
    {"method on engine object", "local o = API.Bench.node() for i = 1, n do o:get() end"},
    {"property get", "local g = API.Bench.gauge() local v for i = 1, n do v = g.value end"},
    {"property set", "local g = API.Bench.gauge() for i = 1, n do g.value = i end"},
    {"overload by type (per call)",
     "local p = API.Bench.picker() for i = 1, n, 3 do p:pick(i) p:pick(0.5) p:pick('s') end"},
    {"push existing plain object", "local f = API.Bench.calculator for i = 1, n do f() end"},
    {"push existing engine object", "local f = API.Bench.node for i = 1, n do f() end"},
    {"create object", "local C = API.Calculator for i = 1, n do C() end"},
};

// The host calls a Lua function of two integers.
void bindingCallIntoLua(benchmark::State& state) {
  luavm::Env& e = env();
  check(e.doString("function benchAdd(a, b) return a + b end"));
  // Looked up once before timing, so the loop measures the call and not the search for the global.
  auto add = e.getGlobal<luavm::Function<int(int, int)>>("benchAdd");
  int sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kCallsPerIteration; ++i) sum += (*add)(i, 1);
  }
  // Keeps the compiler from dropping the sum, and with it the work of producing it.
  benchmark::DoNotOptimize(sum);
  state.counters["calls"] = kCallsPerIteration;
}

// The hand-written counterpart of bindingCallIntoLua, including an error handler with a traceback
// on each call.
void rawCallIntoLua(benchmark::State& state) {
  lua_State* L = env().state();
  check(env().doString("function benchAdd(a, b) return a + b end"));
  lua_getglobal(L, "benchAdd");
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  int sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kCallsPerIteration; ++i) {
      const int top = lua_gettop(L);
      // The handler goes below the function, at top + 1, the index given to lua_pcall. From an
      // empty stack the handler is at 1, the function at 2 and the arguments at 3 and 4;
      // lua_settop then drops whatever the call left.
      lua_pushcfunction(L, luavm::traceback);
      lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
      lua_pushinteger(L, i);
      lua_pushinteger(L, 1);
      if (lua_pcall(L, 2, 1, top + 1) == LUA_OK) sum += static_cast<int>(lua_tointeger(L, -1));
      lua_settop(L, top);
    }
  }
  luaL_unref(L, LUA_REGISTRYINDEX, ref);
  benchmark::DoNotOptimize(sum);
  state.counters["calls"] = kCallsPerIteration;
}

// A coroutine waits on the host: it hands over a function that resumes it and yields; the host calls it.
const char* kWaiter = R"(
  local wait = API.Bench.Wait
  local co
  co = coroutine.create(function()
    while true do
      wait(function() coroutine.resume(co) end)
      coroutine.yield()
    end
  end)
  coroutine.resume(co)
)";

void bindingYieldResume(benchmark::State& state) {
  // Running the script starts the coroutine, which calls Wait and yields, so one resume function
  // is already pending when the loop begins.
  check(env().doString(forSide(kWaiter, "CS")));
  for (auto _ : state) {
    for (int i = 0; i < kCallsPerIteration; ++i) {
      // Moved out before the call, because the resumed coroutine goes round its loop and stores
      // the next function in pendingResume before resume() returns.
      luavm::Function<void()> resume = std::move(pendingResume);
      resume();
    }
  }
  // The last round leaves a function waiting; clearing the slot lets go of it and of the coroutine
  // it refers to.
  pendingResume = {};
  state.counters["calls"] = kCallsPerIteration;
}

void rawYieldResume(benchmark::State& state) {
  lua_State* L = env().state();
  check(env().doString(forSide(kWaiter, "Raw")));
  for (auto _ : state) {
    for (int i = 0; i < kCallsPerIteration; ++i) {
      // Taken before the call for the same reason as on the binding side: the coroutine registers
      // its next wait while it is being resumed.
      const int ref = takeRawPending();
      const int top = lua_gettop(L);
      lua_pushcfunction(L, luavm::traceback);
      lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
      // The function is on the stack by now, which keeps it alive, so its registry slot can be
      // freed before the call and reused by the next wait.
      luaL_unref(L, LUA_REGISTRYINDEX, ref);
      lua_pcall(L, 0, 0, top + 1);
      lua_settop(L, top);
    }
  }
  // One wait is still pending after the loop; its reference is released here.
  luaL_unref(L, LUA_REGISTRYINDEX, takeRawPending());
  state.counters["calls"] = kCallsPerIteration;
}

// Registers every case on both sides; the case names, in order.
std::vector<std::string> registerAll() {
  std::vector<std::string> names;
  for (const LuaCase& c : kLuaCases) {
    names.push_back(c.name);
    // The benchmarks run after this function has returned, so each lambda keeps its own copy of
    // the body.
    const std::string body = c.body;
    benchmark::RegisterBenchmark((std::string("binding/") + c.name).c_str(),
                                 [body](benchmark::State& s) { luaLoop(s, "CS", body); });
    benchmark::RegisterBenchmark((std::string("raw/") + c.name).c_str(),
                                 [body](benchmark::State& s) { luaLoop(s, "Raw", body); });
  }
  benchmark::RegisterBenchmark("binding/host calls Lua", bindingCallIntoLua);
  benchmark::RegisterBenchmark("raw/host calls Lua", rawCallIntoLua);
  benchmark::RegisterBenchmark("binding/yield and resume via host wait", bindingYieldResume);
  benchmark::RegisterBenchmark("raw/yield and resume via host wait", rawYieldResume);
  // These have to equal the text after the slash in the names registered above, since the reporter
  // pairs the two sides by it.
  names.push_back("host calls Lua");
  names.push_back("yield and resume via host wait");
  return names;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  // Registration comes before the run and also yields the order of the rows in the final table.
  std::vector<std::string> cases = bench::registerAll();
  benchmark::Initialize(&argc, argv);
  // An unknown argument ends the program with 1 before anything is measured.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter(std::move(cases));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
