#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "platform/luavm/Kinds.h"
#include "platform/luavm/Stack.h"

// Lua-side names of C++ types ("integer", "string?", "{Sprite}", "function(integer)"), for the API
// reference. Kept as function pointers in the class descriptions: nothing is computed unless printed, and
// class names are looked up then, once every class has its name.
namespace luavm {

using LabelFunction = std::string (*)();

// The kinds a value accepts, as Lua names joined by "|", with "?" when nil is among them.
std::string kindsLabel(Kinds kinds);
std::string classLabel(ClassId id);
// "a" -> "a?" unless it already allows nil.
std::string optionalLabel(std::string label);

template <class T>
struct TypeLabel {
  static std::string text() {
    using Trait = StackOf<T>;
    if constexpr (requires { Trait::classId(); }) {
      std::string name = classLabel(Trait::classId());
      return (Trait::kinds & kind::Nil) ? optionalLabel(std::move(name)) : name;
    } else {
      return kindsLabel(Trait::kinds);
    }
  }
};

template <class T>
std::string typeLabel() {
  if constexpr (std::is_void_v<T>) return "";
  else return TypeLabel<std::remove_cv_t<std::remove_reference_t<T>>>::text();
}

template <>
struct TypeLabel<bool> {
  static std::string text() { return "boolean"; }
};
template <>
struct TypeLabel<const char*> {
  static std::string text() { return "string"; }
};
template <class T>
struct TypeLabel<std::optional<T>> {
  static std::string text() { return optionalLabel(typeLabel<T>()); }
};
template <class T, class A>
struct TypeLabel<std::vector<T, A>> {
  static std::string text() { return "{" + typeLabel<T>() + "}"; }
};
template <class... T>
struct TypeLabel<std::tuple<T...>> {
  static std::string text() {
    std::string joined;
    ((joined += (joined.empty() ? "" : ", ") + typeLabel<T>()), ...);
    return joined;
  }
};

// "a, b, c" of a parameter pack.
template <class... P>
std::string labelList() {
  std::string joined;
  bool first = true;
  ((joined += (first ? "" : ", ") + typeLabel<P>(), first = false), ...);
  return joined;
}

}  // namespace luavm
