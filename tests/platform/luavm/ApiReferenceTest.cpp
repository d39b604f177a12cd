// The API reference prints each bound member with its Lua-side types, from the class descriptions alone.

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/luavm/ApiReference.h"
#include "platform/luavm/Class.h"
#include "platform/luavm/Function.h"
#include "TestClasses.h"

namespace {

// The enumerators take the values 0 and 1, which is what the printed Mood table shows; a function
// that takes or returns a Mood is listed with integer.
enum class Mood { Calm, Cross };
constexpr auto kMoodNames = engine::enumNames<Mood>({{"Calm", Mood::Calm}, {"Cross", Mood::Cross}});

// A spread of member types for the printer. The tests read the signatures and never call the
// methods, so their bodies just have to compile.
struct Gadget {
  int count = 0;
  // Being const is what makes the property print as read-only.
  const std::string label = "g";
  static inline double ratio = 0.5;

  int Add(int n) { return count += n; }
  std::optional<std::string> Find(const std::string&, bool) const { return std::nullopt; }
  std::vector<int32_t> List() const { return {}; }
  void Watch(luavm::Function<void(int32_t, std::string)>) {}
  static std::tuple<int, std::string> Pair(double) { return {1, "a"}; }
  // A raw pointer and a Ref both print as Widget?, because either can be nil on the Lua side.
  static luavmtest::Widget* Owner(engine::Ref<luavmtest::Widget>) { return nullptr; }
  static Mood MoodOf(Mood m) { return m; }
};

// Both tests call this, so describing the same class again in one process has to work.
void describeGadget() {
  luavm::Class<Gadget>("ApiTest.Gadget")
      .constructor<>()
      .method<&Gadget::Add>("Add")
      .method<&Gadget::Find>("Find")
      .method<&Gadget::List>("List")
      .method<&Gadget::Watch>("Watch")
      .property<&Gadget::count>("count")
      .property<&Gadget::label>("label")
      .staticProperty<&Gadget::ratio>("ratio")
      .function<&Gadget::Pair>("Pair")
      .function<&Gadget::Owner>("Owner")
      .function<&Gadget::MoodOf>("MoodOf")
      .enumeration("Mood", kMoodNames)
      .constant("Limit", 3);
}

TEST(ApiReference, PrintsEachMemberWithItsLuaTypes) {
  luavmtest::describeTestClasses();
  describeGadget();
  // Globals are not part of a class description, so their entries are passed in. The last argument
  // picks plain text here and Markdown in the other test.
  const std::string text = luavm::apiReference({{"Tick", "function", "once a frame"}}, false);

  // Lines are searched for one by one, so their order is free. The closing newline matters: the
  // line for obj.count would not match if a read-only note followed its type.
  for (const char* line : {
           "CS.ApiTest.Gadget [host object]\n",
           "  CS.ApiTest.Gadget(): ApiTest.Gadget\n",
           "  CS.ApiTest.Gadget.MoodOf(integer): integer\n",
           "  CS.ApiTest.Gadget.Owner(Widget?): Widget?\n",
           "  CS.ApiTest.Gadget.Pair(number): integer, string\n",
           "  CS.ApiTest.Gadget.ratio: number\n",
           "  CS.ApiTest.Gadget.Mood = {Calm = 0, Cross = 1}\n",
           "  CS.ApiTest.Gadget.Limit = 3\n",
           "  obj:Add(integer): integer\n",
           "  obj:Find(string, boolean): string?\n",
           "  obj:List(): {integer}\n",
           "  obj:Watch(function(integer, string)?)\n",
           "  obj.count: integer\n",
           "  obj.label: string (read-only)\n",
           "CS.FancyWidget [engine object (nil once destroyed); inherits Widget]\n",
           "globals\n  Tick: function  -- once a frame\n",
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << "missing: " << line << "in:\n" << text;
  }
}

TEST(ApiReference, MarkdownListsTheSameMembers) {
  describeGadget();
  const std::string text = luavm::apiReference({}, true);
  EXPECT_NE(text.find("## CS.ApiTest.Gadget\n\n*host object*\n\n- `CS.ApiTest.Gadget(): ApiTest.Gadget`\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("- `obj.label: string (read-only)`\n"), std::string::npos) << text;
}

}  // namespace
