/*
 * Declares the host side of the Lua binding tests: small classes with simple, predictable results,
 * so that a wrong conversion, overload or pointer adjustment shows up as a wrong value. Counter
 * and Plain cover objects and their members, the Animal family inheritance, Config static members,
 * Conversions the passage of values both ways, and the Widget family engine objects with their own
 * lifetime. Tests call describeTestClasses() before Lua uses any of them. Static members such as
 * Counter::alive and Config::level are shared by all tests in the process, so a test that changes
 * one has to allow for that.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/engine/EnumNames.h"
#include "platform/engine/Object.h"
#include "platform/luavm/Class.h"
#include "platform/luavm/Function.h"
#include "platform/luavm/Stack.h"
#include "platform/luavm/Value.h"
#include "platform/luavm/Vectors.h"

// Small host classes that exercise every part of the binding.
namespace luavmtest {

// Values start at 1, so 0 is a Mode without a name.
enum class Mode { Slow = 1, Fast = 2 };
inline constexpr auto kModeNames = engine::enumNames<Mode>({{"Slow", Mode::Slow}, {"Fast", Mode::Fast}});

// A plain host object with fields, a getter/setter pair, overloads and a callback field.
struct Counter {
  // Every constructor, the copying one included, raises alive and the destructor lowers it, so a
  // test can tell whether Lua has released its objects. A new constructor must count too.
  Counter() { ++alive; }
  explicit Counter(int start) : value(start) { ++alive; }
  // Copies only value and label: mode goes back to Slow and onChanged is empty, so changing a copy
  // does not call the original's callback.
  Counter(const Counter& other) : value(other.value), label(other.label) { ++alive; }
  ~Counter() { --alive; }

  int value = 0;
  std::string label = "counter";
  const int limit = 100;
  Mode mode = Mode::Slow;
  luavm::Function<void(int)> onChanged;

  // The callback runs after the update and receives the new value. The result is read after the
  // callback, so a callback that sets value also changes what add returns.
  int add(int n) {
    value += n;
    if (onChanged) onChanged(value);
    return value;
  }
  int doubled() const { return value * 2; }
  // Integer division drops the remainder: setting 7 stores 3, and doubled then reads 6.
  void setDoubled(int v) { value = v / 2; }

  std::string kind(int) { return "integer"; }
  std::string kind(double) { return "float"; }
  std::string kind(const std::string&) { return "string"; }
  std::string kind(int, int) { return "two integers"; }
  std::string kind(const std::shared_ptr<Counter>&) { return "counter"; }

  static inline int alive = 0;
};

// A class without properties: its objects index the member table directly.
struct Plain {
  int twice(int x) const { return 2 * x; }
};

struct Animal {
  virtual ~Animal() = default;
  std::string name = "animal";
  virtual std::string sound() const { return "..."; }
  // sound is virtual, so a Bird held as an Animal gives "animal says tweet"; the name stays
  // "animal" unless it is set.
  std::string describe() const { return name + " says " + sound(); }
  // Deliberately not virtual: Bird hides it rather than overriding it, so the answer depends on
  // the type through which it is called.
  int legs() const { return 4; }
};

struct Bird : Animal {
  std::string sound() const override { return "tweet"; }
  int legs() const { return 2; }
  bool flies() const { return true; }
};

// A second base first, so that Swan -> Bird moves the pointer.
struct Tagged {
  virtual ~Tagged() = default;
  int tag = 7;
};
struct Swan : Tagged, Bird {
  std::string sound() const override { return "honk"; }
};

// Never described: it reaches Lua as a Bird.
struct Sparrow : Bird {
  std::string sound() const override { return "chirp"; }
};

struct Zoo {
  // The static type is Animal while the object is a Bird, so only its run-time type can tell Lua
  // that it has Bird's members.
  static std::shared_ptr<Animal> makeBird() { return std::make_shared<Bird>(); }
  static std::shared_ptr<Animal> makeSparrow() { return std::make_shared<Sparrow>(); }
  static std::string describeAnimal(const Animal& a) { return a.describe(); }
  // Returns the same bird on each call. The static keeps a reference, so the bird outlives any Lua
  // environment that held it, and a changed name stays changed.
  static std::shared_ptr<Bird> keeper() {
    static auto bird = std::make_shared<Bird>();
    return bird;
  }
};

struct Config {
  static inline std::string root = "https://example.com/";
  static inline int level = 1;
  static int getLevel() { return level; }
  static void setLevel(int v) { level = v; }
  static int version() { return 3; }
  static int add(int a, int b) { return a + b; }
  // Throws on every call, to show how a C++ exception comes out on the Lua side.
  static int explode(int n) { throw std::runtime_error("exploded with " + std::to_string(n)); }
  static Mode fastest() { return Mode::Fast; }
  static bool isFast(Mode m) { return m == Mode::Fast; }
  struct Inner {
    static int answer() { return 42; }
  };
};

struct Spaced {
  static std::string where() { return "deep"; }
};

struct Conversions {
  static int32_t int32(int32_t v) { return v; }
  static uint32_t uint32(uint32_t v) { return v; }
  static int64_t int64(int64_t v) { return v; }
  static double number(double v) { return v; }
  static bool negate(bool v) { return !v; }
  // An absent name is not an error: it greets "nobody".
  static std::string greet(std::optional<std::string> name) { return "hello " + name.value_or("nobody"); }
  // Counts from 1, so range(3) is {1, 2, 3}; zero or a negative n gives an empty list.
  static std::vector<int> range(int n) {
    std::vector<int> v;
    for (int i = 1; i <= n; ++i) v.push_back(i);
    return v;
  }
  static int sum(const std::vector<int>& v) {
    int total = 0;
    for (int x : v) total += x;
    return total;
  }
  static glm::vec3 up() { return {0.0f, 1.0f, 0.0f}; }
  static float height(const glm::vec3& v) { return v.y; }
  static std::string typeName(const luavm::Value& v) {
    switch (v.type()) {
      case luavm::Type::Nil: return "nil";
      case luavm::Type::Number: return "number";
      case luavm::Type::String: return "string";
      case luavm::Type::Table: return "table";
      default: return "other";
    }
  }
  static std::vector<std::string> bigList(int n) { return std::vector<std::string>(n, std::string(64, 'x')); }
  // Has gaps in the middle and at the end. The size is 4 although only two elements hold a string,
  // so a conversion that stops at the first gap or drops the last one loses elements.
  static std::vector<std::optional<std::string>> sparse() { return {"a", std::nullopt, "c", std::nullopt}; }
  // Counts the empty elements too.
  static int count(const std::vector<std::optional<std::string>>& v) { return static_cast<int>(v.size()); }
};

// A class with one constructor that takes an argument.
struct Labelled {
  explicit Labelled(std::string l) : label(std::move(l)) {}
  std::string label;
};

// An engine object; tests destroy it through destroyForTest.
class Widget : public engine::Object {
 public:
  using Object::Object;
  // Makes markDestroyed callable from tests, which can then see how Lua treats an object that it
  // still refers to.
  void destroyForTest() { markDestroyed(); }
  int click() { return ++clicks; }
  int clicks = 0;
};

class FancyWidget : public Widget {
 public:
  using Widget::Widget;
  std::string fancy() const { return "fancy " + name(); }
};

// Never described: it reaches Lua as the nearest described class it derives from.
class SparklyWidget : public FancyWidget {
 public:
  using FancyWidget::FancyWidget;
};

struct Widgets {
  // The three functions take the same widget as a pointer, a Ref and a reference, each of which is
  // a conversion of its own.
  static Widget* pass(Widget* w) { return w; }
  static engine::Ref<Widget> passRef(engine::Ref<Widget> w) { return w; }
  static std::string nameOf(Widget& w) { return w.name(); }
};

// A conversion that pushes one value more than it says: the debug stack check must catch it.
struct Unbalanced {};

void describeTestClasses();

}  // namespace luavmtest

// A specialization must be declared before anything instantiates the template for its type, so it
// stands in the header beside Unbalanced and not in the file that binds it.
template <>
struct luavm::Stack<luavmtest::Unbalanced> {
  static constexpr Kinds kinds = kind::Any;
  static constexpr bool byValue = true;
  static void push(lua_State* L, const luavmtest::Unbalanced&) {
    lua_pushnil(L);
    lua_pushnil(L);
  }
  static bool is(lua_State*, int) { return true; }
  static luavmtest::Unbalanced get(lua_State*, int) { return {}; }
};
