#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/luavm/Env.h"
#include "support/LogCapture.h"

namespace luavmtest {

// A fresh environment per test, the log captured, and the classes of TestClasses.h described.
class LuaTest : public ::testing::Test {
 protected:
  LuaTest();

  // Runs Lua code that must succeed (its asserts are the test's checks).
  void run(const std::string& code);
  // Runs Lua code that must fail; its error text.
  std::string failure(const std::string& code);

  testsupport::LogCapture log;
  std::unique_ptr<luavm::Env> env;
};

}  // namespace luavmtest
