#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <lua.h>

#include "platform/luavm/Kinds.h"

namespace luavm {

using ClassId = uint32_t;

// What one Lua argument of a bound function accepts: a set of kinds, and for userdata the class it must be
// (0: any).
struct ArgumentType {
  Kinds kinds = kind::Any;
  ClassId classId = 0;
};

// One bound C++ function among those sharing a Lua name.
struct Overload {
  lua_CFunction function = nullptr;
  // Lua-side type names of the parameters and of the result (empty for none), for the API reference.
  std::string (*parameterLabels)() = nullptr;
  std::string (*resultLabel)() = nullptr;
  int minArgs = 0;  // trailing parameters that accept nil may be left out
  int maxArgs = 0;
  std::vector<ArgumentType> args;
  int specificity = 0;  // lower is narrower; the narrowest matching overload wins
};

// The functions bound under one name. Chosen by argument count, then by the Lua kind of each argument,
// most specific first (an integer overload before a float one, a class before any userdata). Where every
// overload takes one argument, its kind alone chooses and further arguments are ignored, as they are by
// a function bound alone.
class OverloadSet {
 public:
  // firstArg: Lua index of the first argument (2 when called through a class table's __call). For methods,
  // self is left to the chosen function to check: every overload of a method takes the same self.
  // A set with firstArg 2 is a class's constructors.
  OverloadSet(std::string name, int firstArg, bool method = false);
  ~OverloadSet();
  OverloadSet(const OverloadSet&) = delete;
  OverloadSet& operator=(const OverloadSet&) = delete;

  // Adding the same C++ function twice keeps one, so describing a class twice is harmless.
  void add(Overload overload);
  size_t size() const { return overloads_.size(); }
  lua_CFunction single() const { return overloads_.front().function; }
  const std::string& name() const { return name_; }
  const std::vector<Overload>& overloads() const { return overloads_; }
  int firstArgument() const { return firstArg_; }
  bool isMethod() const { return firstChecked_ == 1; }
  bool isConstructor() const { return firstArg_ == 2; }

  // Pushes what Lua calls: the function itself when there is one, else a dispatcher over this set. Either
  // carries the set as its upvalue, read only when an argument error names the call.
  void push(lua_State* L) const;
  // The set whose function is at `index` (the running function of a bound call), or nullptr.
  static const OverloadSet* running(lua_State* L, int index);

 private:
  static int dispatch(lua_State* L);
  [[noreturn]] void raiseNoMatch(lua_State* L, int argc) const;

  // The function for a call with exactly one compared argument, by the index of that argument's kind bit;
  // nullptr when the full comparison must decide (no match, or a class to check).
  void indexOneArgument();

  std::string name_;
  int firstArg_;
  int firstChecked_;  // arguments before this one are not compared
  std::vector<Overload> overloads_;
  std::array<lua_CFunction, 10> oneArgument_{};
  bool oneArgumentOnly_ = false;  // every overload takes exactly one compared argument
};

}  // namespace luavm
