/*
 * Sets up the fixture shared by the SDK tests. The engine, core and SDK classes are registered
 * before the Lua environment is made, and the scenario and event log, which outlive a single test,
 * are emptied first. The helper functions then go into the environment, and into its successor
 * after a restart.
 */
#include "SdkTest.h"

#include "platform/engine_lua/EngineClasses.h"
#include "platform/luavm/Value.h"
#include "platform/sdks/Scenario.h"
#include "shell/core/lua_core.h"
#include "shell/sdk/lua_sdk.h"
#include "support/LuaChunk.h"

namespace sdktest {
namespace {

// table.pack with args.n keeps nil arguments, which # could miscount, so a call with nil is
// recorded as tag.F(nil).
constexpr const char* kHelpers = R"lua(
calls = {}
function handler(tag, names)
  local t = {}
  for _, name in ipairs(names) do
    t[name] = function(...)
      local args = table.pack(...)
      local parts = {}
      for i = 1, args.n do parts[#parts + 1] = tostring(args[i]) end
      calls[#calls + 1] = tag .. "." .. name .. "(" .. table.concat(parts, ",") .. ")"
    end
  end
  return t
end
)lua";

}  // namespace

SdkTest::SdkTest() {
  enginelua::describeEngineClasses();
  shell::registerCoreClasses();
  shell::registerSdkClasses();
  sdks::Scenario::reset();
  sdks::EventLog::instance().clear();
  env = luavm::Env::create();
  run(kHelpers);
}

SdkTest::~SdkTest() {
  if (env) env->dispose();
}

void SdkTest::run(const std::string& code) { ASSERT_TRUE(testsupport::runsLua(*env, code)); }

std::string SdkTest::text(const std::string& code) {
  auto value = env->evaluate(code, "test");
  // An error becomes text, so a failed comparison prints the reason.
  if (!value) return "error: " + value.error();
  return value.value().as<std::string>().value_or("nil");
}

void SdkTest::restartLua() {
  env->dispose();
  env = luavm::Env::create();
  run(kHelpers);
}

std::string SdkTest::eventNames() {
  std::string names;
  for (const auto& e : events()) names += (names.empty() ? "" : " ") + e.sdk + "." + e.call;
  return names;
}

}  // namespace sdktest
