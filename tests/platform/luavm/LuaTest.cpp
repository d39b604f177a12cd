/*
 * Builds the shared fixture, describing the test classes before it creates the environment, and
 * runs source that must succeed or must fail as a chunk named test.
 */
#include "LuaTest.h"

#include "TestClasses.h"

namespace luavmtest {

LuaTest::LuaTest() {
  describeTestClasses();
  env = luavm::Env::create();
}

void LuaTest::run(const std::string& code) {
  luavm::Result<> result = env->doString(code, "test");
  EXPECT_TRUE(result.ok()) << result.error();
}

std::string LuaTest::failure(const std::string& code) {
  luavm::Result<> result = env->doString(code, "test");
  EXPECT_FALSE(result.ok()) << "expected an error from: " << code;
  return result.error();
}

}  // namespace luavmtest
