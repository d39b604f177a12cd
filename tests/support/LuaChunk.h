#pragma once

#include <string>

#include <gtest/gtest.h>

#include "platform/luavm/Env.h"

namespace testsupport {

// Runs Lua code that a test expects to succeed; a failure carries Lua's message.
inline ::testing::AssertionResult runsLua(luavm::Env& env, const std::string& code) {
  auto done = env.doString(code, "test");
  if (done.ok()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << done.error();
}

// Runs Lua code that a test expects to fail; its error text, empty when it did not fail.
inline std::string luaErrorOf(luavm::Env& env, const std::string& code) {
  auto done = env.doString(code, "test");
  return done.ok() ? "" : done.error();
}

}  // namespace testsupport
