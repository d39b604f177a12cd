/*
 * Drives the C++ to Lua binding from the Lua side: test classes appear under CS, and Lua chunks
 * construct, read, write and call them. Successful chunks make their checks with assert, while
 * failing ones give back their error text to be searched for a phrase. Between them the tests pin
 * down conversions, overload choice, inheritance, object identity and lifetime, and the wording of
 * errors.
 */
#include <gtest/gtest.h>

#include <memory>

#include "LuaTest.h"
#include "TestClasses.h"

namespace luavmtest {
namespace {

using LuaBinding = LuaTest;

// The doubled property shows that a setter can change another value: writing 20 leaves value at
// 10. Reading an unknown name gives nil, while writing one is an error, so a mistyped assignment
// does not go unnoticed.
TEST_F(LuaBinding, PropertiesReadAndWriteThroughTheObject) {
  run(R"(
    local c = CS.Counter(10)
    assert(c.value == 10 and c.label == 'counter' and c.limit == 100)
    c.value = 4
    c.label = 'clicks'
    assert(c:add(3) == 7 and c.value == 7 and c.label == 'clicks')
    c.doubled = 20                       -- setter
    assert(c.value == 10 and c.doubled == 20)
    assert(c.mode == CS.Counter.Mode.Slow)
    c.mode = CS.Counter.Mode.Fast
    assert(c.mode == 2)
    assert(c.nothing == nil)
  )");
  EXPECT_NE(failure("CS.Counter().limit = 1").find("property 'limit' of Counter is read-only"), std::string::npos);
  EXPECT_NE(failure("CS.Counter().colour = 1").find("Counter has no property 'colour'"), std::string::npos);
  EXPECT_NE(failure("CS.Counter().value = 'ten'").find("integer expected, got string"), std::string::npos);
}

TEST_F(LuaBinding, StaticMembersLiveOnTheClassTable) {
  // These statics outlive a single test, so they are given known values before Lua reads them.
  Config::root = "https://example.com/";
  Config::level = 1;
  run(R"(
    assert(CS.Config.Add(2, 3) == 5)
    assert(CS.Config.root == 'https://example.com/')
    CS.Config.root = 'https://elsewhere.org/'
    CS.Config.level = 9
    assert(CS.Config.level == 9 and CS.Config.version == 3)
    assert(CS.Config.Mode.Fast == 2 and CS.Config.Name == 'config' and CS.Config.Ratio == 0.5)
    assert(CS.Config.Inner.answer() == 42)
    assert(CS.Game.Tools.Spaced.where() == 'deep')
    assert(CS.Config == CS.Config and CS.NoSuchClass == nil and CS.Config.NoSuchMember == nil)
    local add = CS.Config.Add                -- hot statics can be kept in a local
    assert(add(1, 1) == 2)
  )");
  // Read back from C++ to show that the assignments reached the real variables and not fields of
  // the Lua table.
  EXPECT_EQ(Config::root, "https://elsewhere.org/");
  EXPECT_EQ(Config::level, 9);
  EXPECT_NE(failure("CS.Config.version = 4").find("static property 'version' of Config is read-only"),
            std::string::npos);
  EXPECT_NE(failure("CS.Config.typo = 4").find("Config has no static property 'typo'"), std::string::npos);
}

// Enumerators cross as plain integers, so a bare 2 is accepted where Fast is expected, and a name
// that is not in the enumeration, such as Medium, reads as nil.
TEST_F(LuaBinding, EnumerationsAreIntegers) {
  run(R"(
    assert(math.type(CS.Config.fastest()) == 'integer' and CS.Config.fastest() == CS.Config.Mode.Fast)
    assert(CS.Config.isFast(2) and not CS.Config.isFast(CS.Config.Mode.Slow))
    assert(CS.Modes.Slow == 1 and CS.Modes.Fast == 2 and CS.Modes.Medium == nil)  -- the names as constants
  )");
}

// The argument count narrows the choice first, then the Lua types decide. Lua's integer and float
// subtypes count as different here, so 1 and 1.5 reach different overloads.
TEST_F(LuaBinding, OverloadsChosenByCountThenType) {
  run(R"(
    local c = CS.Counter()
    assert(c:kind(1) == 'integer')
    assert(c:kind(1.5) == 'float')
    assert(c:kind('x') == 'string')
    assert(c:kind(1, 2) == 'two integers')
    assert(c:kind(CS.Counter()) == 'counter')
    assert(CS.Counter(7).value == 7 and CS.Counter().value == 0)   -- constructors overload too
  )");
  const std::string error = failure("CS.Counter():kind(true)");
  EXPECT_NE(error.find("no overload of 'Counter.kind' takes (Counter, boolean)"), std::string::npos) << error;
}

// An object reaches Lua as the nearest class that has a description, whatever the static type of
// the pointer. The sparrow's class has none, so it shows up as a Bird, yet its virtual sound still
// answers chirp. Swan has its Animal part behind another base, so a wrong pointer adjustment would
// spoil name, tag or the call through Zoo.
TEST_F(LuaBinding, BaseClassMembersAndConversions) {
  run(R"(
    local b = CS.Bird()
    assert(b.name == 'animal' and b:sound() == 'tweet' and b:describe() == 'animal says tweet')
    assert(b:legs() == 2 and b:flies())                    -- Bird.legs hides Animal.legs
    b.name = 'robin'
    assert(CS.Zoo.describeAnimal(b) == 'robin says tweet') -- a Bird where an Animal is expected
    assert(CS.Animal():legs() == 4)

    local made = CS.Zoo.makeBird()                          -- typed Animal, reaches Lua as a Bird
    assert(made:flies() and tostring(made):find('^Bird'))
    local sparrow = CS.Zoo.makeSparrow()                    -- its own class is not described: a Bird
    assert(sparrow:flies() and sparrow:describe() == 'animal says chirp' and tostring(sparrow):find('^Bird'))

    local s = CS.Swan()                                     -- base behind another base
    assert(s.tag == 7 and s:describe() == 'animal says honk' and CS.Zoo.describeAnimal(s) == 'animal says honk')
    s.name = 'odette'
    assert(s.name == 'odette' and s:legs() == 2)
  )");
  const std::string error = failure("CS.Zoo.describeAnimal(CS.Counter())");
  EXPECT_NE(error.find("bad argument #1 to 'Zoo.describeAnimal' (Animal expected, got Counter)"), std::string::npos)
      << error;
  const std::string self = failure("local c = CS.Counter(); c.add(CS.Plain(), 1)");
  EXPECT_NE(self.find("Counter expected, got Plain"), std::string::npos) << self;
}

// Identity matters to scripts that use objects as table keys: the same C++ object has to come back
// as the same userdata, while two new counters stay distinct.
TEST_F(LuaBinding, AnObjectKeepsOneUserdataThatLuaCoOwns) {
  run(R"(
    local a, b = CS.Zoo.keeper(), CS.Zoo.keeper()
    assert(rawequal(a, b))
    local seen = {}
    seen[a] = true
    assert(seen[CS.Zoo.keeper()])
    assert(not rawequal(CS.Counter(), CS.Counter()))
  )");

  auto counter = std::make_shared<Counter>(3);
  ASSERT_TRUE(env->setGlobal("held", counter).ok());
  ASSERT_TRUE(env->setGlobal("again", counter).ok());
  run("assert(rawequal(held, again) and held.value == 3)");
  std::weak_ptr<Counter> weak = counter;
  counter.reset();
  EXPECT_FALSE(weak.expired());  // Lua keeps it alive
  // Both globals have to go before the full collection, since either one would keep the userdata
  // and its share of the object.
  run("held = nil again = nil collectgarbage()");
  EXPECT_TRUE(weak.expired());
}

// The value 9007199254740993 is 2^53 + 1, which a double cannot hold, so it comes back whole only
// if int64 never passes through one. The int32 and uint32 values sit on the edge of their ranges,
// and the failing cases below step just past an edge.
TEST_F(LuaBinding, ConversionsAtTheBoundary) {
  run(R"(
    local C = CS.Conversions
    assert(C.int32(-2147483648) == -2147483648 and C.uint32(4294967295) == 4294967295)
    assert(C.int64(9007199254740993) == 9007199254740993)
    assert(C.int32(3.0) == 3 and math.type(C.int32(3.0)) == 'integer')
    assert(C.number(2) == 2.0 and C.negate(false) == true and C.negate(nil) == true)
    assert(C.greet('ann') == 'hello ann' and C.greet() == 'hello nobody' and C.greet(nil) == 'hello nobody')
    local r = C.range(3)
    assert(#r == 3 and r[1] == 1 and r[3] == 3 and C.sum({4, 5, 6}) == 15 and C.sum({}) == 0)
    assert(C.typeName(nil) == 'nil' and C.typeName({}) == 'table' and C.typeName('s') == 'string')
  )");
  struct Case {
    const char* code;
    const char* error;
  };
  // Zero is true in Lua but is not accepted as a boolean; nil is, and counts as false.
  const Case cases[] = {
      {"CS.Conversions.int32(2147483648)", "integer out of range"},
      {"CS.Conversions.uint32(-1)", "integer out of range"},
      {"CS.Conversions.int32(1.5)", "number has no integer representation"},
      {"CS.Conversions.int32('x')", "integer expected, got string"},
      {"CS.Conversions.negate(0)", "boolean expected, got number"},
      {"CS.Conversions.sum({1, 'two'})", "element 2 is a string"},
      {"CS.Conversions.sum(5)", "table expected, got number"},
      {"CS.Config.Add(1)", "integer expected, got no value"},
  };
  for (const Case& c : cases) {
    const std::string error = failure(c.code);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.code << " -> " << error;
  }
}

TEST_F(LuaBinding, ArgumentErrorsNameTheCallAsLuaWroteIt) {
  auto widget = std::make_shared<Widget>("gone");
  ASSERT_TRUE(env->setGlobal("w", widget.get()).ok());
  // The shared pointer still holds the memory, so the uses of w below fail because the object was
  // destroyed and not because it was freed.
  widget->destroyForTest();
  struct Case {
    const char* code;
    const char* error;
  };
  // Argument numbers leave out the object of a colon call, so 'x' in add('x') is #1. With c.add(5)
  // the 5 lands in the place of the object, and the message speaks of a bad self.
  const Case cases[] = {
      {"CS.Labelled({})", "bad argument #1 to constructor 'Labelled' (string expected, got table)"},
      {"CS.Counter('x')", "no overload of constructor 'Counter' takes (string)"},
      {"CS.Config.Add(1, 'x')", "bad argument #2 to 'Config.Add' (integer expected, got string)"},
      {"CS.Counter():add('x')", "bad argument #1 to 'Counter.add' (integer expected, got string)"},
      {"local c = CS.Counter() c.add(5)", "calling 'Counter.add' on bad self (Counter expected, got number)"},
      {"CS.Counter().value = 'ten'", "bad value for property 'Counter.value' (integer expected, got string)"},
      {"CS.Counter().onChanged = 5", "bad value for property 'Counter.onChanged' (function expected, got number)"},
      {"CS.Config.level = 'high'", "bad value for static property 'Config.level' (integer expected, got string)"},
      {"return w.clicks", "bad self for property 'Widget.clicks' (object was destroyed)"},
      {"w:click()", "calling 'Widget.click' on bad self (object was destroyed)"},
      {"CS.Widgets.nameOf(w)", "bad argument #1 to 'Widgets.nameOf' (object was destroyed)"},
      {"CS.Conversions.sum({1, 'two'})", "bad argument #1 to 'Conversions.sum' (element 2 is a string)"},
      {"CS.Counter().limit = 1", "property 'limit' of Counter is read-only"},
  };
  for (const Case& c : cases) {
    const std::string error = failure(c.code);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.code << " -> " << error;
  }
}

// The length operator cannot give 4 for a plain table whose fourth item is nil, so a list with
// gaps needs a metamethod to report its length, and n holds it too. A list without gaps stays an
// ordinary table with neither.
TEST_F(LuaBinding, ListsKeepTheirLengthWhenItemsAreNil) {
  run(R"(
    local r = CS.Conversions.sparse()
    assert(#r == 4 and r.n == 4, #r)
    assert(r[1] == 'a' and r[2] == nil and r[3] == 'c' and r[4] == nil)
    assert(select('#', table.unpack(r)) == 4)
    assert(CS.Conversions.count(r) == 4)             -- back to the host with its length
    local full = CS.Conversions.range(2)
    assert(#full == 2 and full.n == nil and getmetatable(full) == nil)
  )");
}

// Equality compares components and not identity. Missing constructor arguments are zero, so
// Vector3(3, 4) has magnitude sqrt(9 + 16) = 5. Arithmetic leaves its operands alone, but
// assigning v.x changes v in place.
TEST_F(LuaBinding, VectorsAreValues) {
  run(R"(
    local v = CS.Vector3(1, 2, 3)
    assert(v.x == 1 and v.y == 2 and v.z == 3)
    local w = v + CS.Vector3(1, 1, 1)
    assert(w == CS.Vector3(2, 3, 4) and v == CS.Vector3(1, 2, 3))   -- arithmetic makes new values
    assert(v * 2 == 2 * v and (v * 2).z == 6 and (-v).x == -1 and (v / 2).y == 1)
    assert(CS.Vector3() == CS.Vector3(0, 0, 0) and CS.Vector3(3, 4).magnitude == 5)
    assert(CS.Conversions.up() == CS.Vector3(0, 1, 0) and CS.Conversions.height(v) == 2)
    assert(tostring(v) == '(1.00, 2.00, 3.00)' and tostring(CS.Vector2(1, 2)) == '(1.00, 2.00)')
    assert(v ~= CS.Counter())
    v.x = 10
    assert(v.x == 10)
  )");
}

// pcall sees the exception's text, so scripts can handle host failures; left uncaught, the same
// error gains a traceback.
TEST_F(LuaBinding, HostExceptionBecomesALuaError) {
  run(R"(
    local ok, err = pcall(CS.Config.explode, 5)
    assert(not ok and err:find('exploded with 5', 1, true), err)
  )");
  const std::string error = failure("CS.Config.explode(6)");
  EXPECT_NE(error.find("exploded with 6"), std::string::npos) << error;
  EXPECT_NE(error.find("stack traceback:"), std::string::npos) << error;
}

// The callback gets the new total: 2 after add(2), then 5 after add(3). Assigning nil removes it,
// so add(1) leaves seen at two entries.
TEST_F(LuaBinding, CallbackFieldBecomesAHostCallback) {
  run(R"(
    counter = CS.Counter()
    seen = {}
    counter.onChanged = function(value) seen[#seen + 1] = value end
    counter:add(2)
    counter:add(3)
    assert(#seen == 2 and seen[1] == 2 and seen[2] == 5)
    assert(type(counter.onChanged) == 'function')
    counter.onChanged = nil
    counter:add(1)
    assert(#seen == 2 and counter.onChanged == nil)
  )");
  EXPECT_NE(failure("CS.Counter().onChanged = 5").find("function expected, got number"), std::string::npos);
}

#ifndef NDEBUG
TEST_F(LuaBinding, DebugBuildsCatchAnUnbalancedStack) {
  const std::string error = failure("CS.Config.unbalanced()");
  EXPECT_NE(error.find("stack imbalance"), std::string::npos) << error;
}
#endif

}  // namespace
}  // namespace luavmtest
