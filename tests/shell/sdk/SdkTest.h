#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/testing/World.h"
#include "platform/luavm/Env.h"
#include "platform/sdks/EventLog.h"
#include "support/LogCapture.h"

namespace sdktest {

// One engine world and one Lua environment with the SDK classes, the log captured. Lua's `handler(tag,
// {"F", ...})` makes a handler table whose functions append "tag.F(args)" to the list that `calls()`
// returns, space-separated, so a test sees which functions ran, in which order, with what.
class SdkTest : public ::testing::Test {
 protected:
  SdkTest();
  ~SdkTest() override;

  void run(const std::string& code);
  std::string text(const std::string& code);
  std::string calls() { return text("return table.concat(calls, ' ')"); }
  void clearCalls() { run("calls = {}"); }
  // A new Lua environment in place of the current one (a restart), which is disposed.
  void restartLua();
  void step(int frames = 1) { world.step(frames); }
  const std::deque<sdks::EventLog::Event>& events() { return sdks::EventLog::instance().events(); }
  // "sdk.call" of every recorded event, space-separated.
  std::string eventNames();

  testsupport::LogCapture log;
  engine::testing::World world;
  std::unique_ptr<luavm::Env> env;
};

}  // namespace sdktest
