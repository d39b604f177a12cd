/*
 * Describes the host classes of TestClasses.h to the Lua binding, so that tests can reach them by
 * name. Each description is a chain on luavm::Class: the template argument picks the C++ member
 * and the string gives its Lua name. describe() holds all the chains, and describeTestClasses() is
 * the one entry point, which runs them on its first call. Since the descriptions belong to the
 * process and not to a test, static state in the host classes carries over as well.
 */
#include "TestClasses.h"

namespace luavmtest {
namespace {

// A free function whose return type selects the Stack specialization that pushes two values; it is
// bound below as a function of Config.
Unbalanced unbalanced() { return {}; }

void describe() {
  using luavm::Class;
  // kind is an overload set, so each address needs a static_cast to pick one signature. The five
  // of them share one Lua name, which leaves the choice to the arguments of the call.
  Class<Counter>("Counter")
      .constructor<>()
      .constructor<int>()
      .property<&Counter::value>("value")
      .property<&Counter::label>("label")
      .property<&Counter::limit>("limit")
      .property<&Counter::mode>("mode")
      .property<&Counter::onChanged>("onChanged")
      .property<&Counter::doubled, &Counter::setDoubled>("doubled")
      .method<&Counter::add>("add")
      .method<static_cast<std::string (Counter::*)(int)>(&Counter::kind)>("kind")
      .method<static_cast<std::string (Counter::*)(double)>(&Counter::kind)>("kind")
      .method<static_cast<std::string (Counter::*)(const std::string&)>(&Counter::kind)>("kind")
      .method<static_cast<std::string (Counter::*)(int, int)>(&Counter::kind)>("kind")
      .method<static_cast<std::string (Counter::*)(const std::shared_ptr<Counter>&)>(&Counter::kind)>("kind")
      .enumeration("Mode", kModeNames);

  Class<Plain>("Plain").constructor<>().method<&Plain::twice>("twice");

  Class<Animal>("Animal")
      .constructor<>()
      .property<&Animal::name>("name")
      .method<&Animal::sound>("sound")
      .method<&Animal::describe>("describe")
      .method<&Animal::legs>("legs");
  // legs is not virtual, so Bird registers its own: Animal's entry would call Animal::legs and
  // answer 4 instead of 2. sound needs no second entry, because the virtual call finds the
  // override.
  Class<Bird>("Bird").base<Animal>().constructor<>().method<&Bird::legs>("legs").method<&Bird::flies>("flies");
  // tag is inherited from Tagged, which is not described, so Swan itself has to list it.
  Class<Swan>("Swan").base<Bird>().constructor<>().property<&Swan::tag>("tag");
  Class<Zoo>("Zoo")
      .function<&Zoo::makeBird>("makeBird")
      .function<&Zoo::makeSparrow>("makeSparrow")
      .function<&Zoo::describeAnimal>("describeAnimal")
      .function<&Zoo::keeper>("keeper");

  // Covers static properties in three forms: a variable, a getter with a setter, and a getter
  // alone.
  Class<Config>("Config")
      .staticProperty<&Config::root>("root")
      .staticProperty<&Config::getLevel, &Config::setLevel>("level")
      .staticProperty<&Config::version>("version")
      .function<&Config::add>("Add")
      .function<&Config::explode>("explode")
      .function<&Config::fastest>("fastest")
      .function<&Config::isFast>("isFast")
      .function<&unbalanced>("unbalanced")
      .enumeration("Mode", kModeNames)
      .constant("Name", "config")
      .constant("Ratio", 0.5);
  // The enum as a table of its own, beside the "Mode" enumerations inside Counter and Config.
  Class<Mode>("Modes").constants(kModeNames);
  Class<Config::Inner>("Config.Inner").function<&Config::Inner::answer>("answer");
  Class<Spaced>("Game.Tools.Spaced").function<&Spaced::where>("where");

  Class<Conversions>("Conversions")
      .function<&Conversions::int32>("int32")
      .function<&Conversions::uint32>("uint32")
      .function<&Conversions::int64>("int64")
      .function<&Conversions::number>("number")
      .function<&Conversions::negate>("negate")
      .function<&Conversions::greet>("greet")
      .function<&Conversions::range>("range")
      .function<&Conversions::sum>("sum")
      .function<&Conversions::up>("up")
      .function<&Conversions::height>("height")
      .function<&Conversions::typeName>("typeName")
      .function<&Conversions::bigList>("bigList")
      .function<&Conversions::sparse>("sparse")
      .function<&Conversions::count>("count");
  Class<Labelled>("Labelled").constructor<std::string>().property<&Labelled::label>("label");

  // No constructor is described for the widgets; a test makes them in C++ and hands them to Lua.
  Class<Widget>("Widget").method<&Widget::click>("click").property<&Widget::clicks>("clicks");
  Class<FancyWidget>("FancyWidget").base<Widget>().method<&FancyWidget::fancy>("fancy");
  Class<Widgets>("Widgets")
      .function<&Widgets::pass>("pass")
      .function<&Widgets::passRef>("passRef")
      .function<&Widgets::nameOf>("nameOf");
}

}  // namespace

void describeTestClasses() {
  // The initializer of a local static runs once, even with concurrent callers, so later calls do
  // nothing. The comma operator turns the void call into the bool that the static needs.
  static const bool described = (describe(), true);
  (void)described;
}

}  // namespace luavmtest
