/*
 * Checks how engine objects behave once Lua refers to them. Lua gets no share of ownership: the
 * host makes and destroys the widgets, and a userdata whose object has gone reads as null instead
 * of reaching old memory. The tests pass raw pointers to setGlobal and then use, destroy or
 * replace the object.
 */
#include <gtest/gtest.h>

#include <memory>

#include "LuaTest.h"
#include "TestClasses.h"

namespace luavmtest {
namespace {

using LuaEngineObject = LuaTest;

TEST_F(LuaEngineObject, MethodsAndPropertiesReachTheObject) {
  auto widget = std::make_shared<Widget>("button");
  ASSERT_TRUE(env->setGlobal("w", widget.get()).ok());
  run(R"(
    assert(w:click() == 1 and w.clicks == 1)
    w.clicks = 5
    assert(CS.Widgets.nameOf(w) == 'button')
    assert(rawequal(w, CS.Widgets.pass(w)) and rawequal(w, CS.Widgets.passRef(w)))
    assert(tostring(w) == 'button (Widget)' and IsNull(w) == false and IsNull(nil) and not IsNull(CS.Counter()))
    assert(w:IsNull() == false)
  )");
  EXPECT_EQ(widget->clicks, 5);
}

TEST_F(LuaEngineObject, DestroyedObjectReadsAsNull) {
  auto widget = std::make_shared<Widget>("gone");
  ASSERT_TRUE(env->setGlobal("w", widget.get()).ok());
  // Destroying is separate from freeing: the shared pointer still holds the widget, yet Lua must
  // see it as null.
  widget->destroyForTest();
  run(R"(
    assert(IsNull(w) and w:IsNull() and tostring(w) == 'null')
    assert(CS.Widgets.pass(w) == nil and CS.Widgets.passRef(w) == nil)
  )");
  for (const char* use : {"w:click()", "local n = w.clicks", "w.clicks = 1", "CS.Widgets.nameOf(w)"}) {
    const std::string error = failure(use);
    EXPECT_NE(error.find("object was destroyed"), std::string::npos) << use << " -> " << error;
  }
  // An object already destroyed arrives as plain nil, unlike w, which stays a userdata that
  // answers IsNull.
  ASSERT_TRUE(env->setGlobal("again", widget.get()).ok());
  run("assert(again == nil)");
}

TEST_F(LuaEngineObject, LuaDoesNotKeepEngineObjectsAlive) {
  auto widget = std::make_shared<Widget>("owned by the host");
  ASSERT_TRUE(env->setGlobal("w", widget.get()).ok());
  // This was the last owner, so the widget dies although the global still refers to it.
  widget.reset();
  run("assert(IsNull(w))");
}

TEST_F(LuaEngineObject, AReusedSlotNeverReachesTheOldUserdata) {
  auto first = std::make_shared<Widget>("first");
  const engine::ObjectHandle old = first->handle();
  ASSERT_TRUE(env->setGlobal("a", first.get()).ok());
  first.reset();
  auto second = std::make_shared<Widget>("second");
  // Without the same slot the test would prove nothing: the old userdata must be told apart from a
  // new object in its place.
  EXPECT_EQ(second->handle().slot, old.slot);  // the slot table hands the freed slot out again
  ASSERT_TRUE(env->setGlobal("b", second.get()).ok());
  run("assert(not rawequal(a, b) and IsNull(a) and b:click() == 1 and tostring(b) == 'second (Widget)')");
}

TEST_F(LuaEngineObject, ObjectsReachLuaAsTheirOwnClass) {
  auto fancy = std::make_shared<FancyWidget>("star");
  // Passed as a Widget pointer, so fancy() is reachable only if the object's real class is looked
  // up.
  Widget* asBase = fancy.get();
  ASSERT_TRUE(env->setGlobal("f", asBase).ok());
  run("assert(f:fancy() == 'fancy star' and f:click() == 1 and tostring(f) == 'star (FancyWidget)')");
  run("assert(CS.Widgets.nameOf(f) == 'star')");

  auto sparkly = std::make_shared<SparklyWidget>("spark");  // its own class is not described
  ASSERT_TRUE(env->setGlobal("s", static_cast<engine::Object*>(sparkly.get())).ok());
  run("assert(s:fancy() == 'fancy spark' and tostring(s) == 'spark (FancyWidget)', tostring(s))");
}

}  // namespace
}  // namespace luavmtest
