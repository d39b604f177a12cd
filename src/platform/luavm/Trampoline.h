#pragma once

#include <bit>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <lua.h>

#include "platform/luavm/OverloadSet.h"
#include "platform/luavm/Protected.h"
#include "platform/luavm/Stack.h"
#include "platform/luavm/TypeLabel.h"

// The lua_CFunctions of bound functions. Each is its own function, instantiated from a template whose
// argument is the C++ function or member pointer itself, so a call converts its arguments and calls the
// target directly: no std::function, no upvalue.
namespace luavm::detail {

template <class... P>
struct Params {
  static constexpr size_t size = sizeof...(P);
};

// What a bound callable takes and returns. Self stands in for the class of a member pointer, so that a
// member inherited from a base is called on the derived class's objects.
template <class F, class Self>
struct Signature;

template <class R, class... A, class Self>
struct Signature<R (*)(A...), Self> {
  using Return = R;
  using Parameters = Params<A...>;
};
template <class R, class... A, class Self>
struct Signature<R (*)(A...) noexcept, Self> : Signature<R (*)(A...), Self> {};

template <class C, class Self>
using SelfOf = std::conditional_t<std::is_void_v<Self>, C, Self>;

template <class R, class C, class... A, class Self>
struct Signature<R (C::*)(A...), Self> {
  using Return = R;
  using Parameters = Params<SelfOf<C, Self>&, A...>;
};
template <class R, class C, class... A, class Self>
struct Signature<R (C::*)(A...) const, Self> {
  using Return = R;
  using Parameters = Params<const SelfOf<C, Self>&, A...>;
};
template <class R, class C, class... A, class Self>
struct Signature<R (C::*)(A...) noexcept, Self> : Signature<R (C::*)(A...), Self> {};
template <class R, class C, class... A, class Self>
struct Signature<R (C::*)(A...) const noexcept, Self> : Signature<R (C::*)(A...) const, Self> {};

[[noreturn]] void stackImbalance(lua_State* L, int expected, int actual);
[[noreturn]] void raisePending(lua_State* L);

// Runs Body, turning a std::exception into a Lua error raised after the handler (an exception never
// crosses Lua frames). Debug builds check that the body left exactly its results on the stack.
// Where a caught exception's message waits for the handler to end (main thread only, like all Lua).
std::string& pendingError();

template <int (*Body)(lua_State*)>
int guarded(lua_State* L) {
  try {
#ifndef NDEBUG
    const int top = lua_gettop(L);
    const int results = Body(L);
    if (lua_gettop(L) - results != top) stackImbalance(L, top + results, lua_gettop(L));
    return results;
#else
    return Body(L);
#endif
  } catch (const std::exception& e) {
    pendingError() = e.what();
  }
  raisePending(L);
}

template <class P>
using Held = decltype(StackOf<P>::get(nullptr, 0));

// The converted arguments of a call, each made in place from its conversion (a tuple would move them).
template <size_t I, class T>
struct Arg {
  T value;
};
template <class Indices, class... T>
struct Args;
template <size_t... I, class... T>
struct Args<std::index_sequence<I...>, T...> : Arg<I, T>... {};

template <size_t I, class T>
T&& argument(Arg<I, T>& a) {
  return std::forward<T>(a.value);
}

// Converts the Lua arguments from index First on (in order), calls F and pushes what it returns.
template <auto F, int First, class Self, class R, class... P, size_t... I>
int callWith(lua_State* L, Params<P...>, std::index_sequence<I...>) {
  Args<std::index_sequence<I...>, Held<P>...> args{{StackOf<P>::get(L, First + static_cast<int>(I))}...};
  if constexpr (std::is_void_v<R>) {
    std::invoke(F, argument<I>(args)...);
    return 0;
  } else {
    return pushResult<R>(L, std::invoke(F, argument<I>(args)...));
  }
}

template <auto F, int First, class Self>
int callBody(lua_State* L) {
  using S = Signature<decltype(F), Self>;
  using P = typename S::Parameters;
  return callWith<F, First, Self, typename S::Return>(L, P{}, std::make_index_sequence<P::size>{});
}

template <auto F, int First, class Self = void>
int call(lua_State* L) {
  return guarded<&callBody<F, First, Self>>(L);
}

// The labels of the parameters Lua passes: a method's self is not one of them.
template <bool SkipFirst, class First, class... Rest>
std::string parameterLabels() {
  if constexpr (SkipFirst) return labelList<Rest...>();
  else return labelList<First, Rest...>();
}

// How a callable enters an overload set: which argument kinds it takes.
template <class R, bool Method, class... P>
Overload describe(lua_CFunction function, Params<P...>) {
  Overload overload;
  overload.function = function;
  if constexpr (sizeof...(P) > 0) overload.parameterLabels = &parameterLabels<Method, P...>;
  else overload.parameterLabels = &labelList<>;
  overload.resultLabel = &typeLabel<R>;
  overload.args = {argumentType<P>()...};
  overload.maxArgs = static_cast<int>(sizeof...(P));
  overload.minArgs = overload.maxArgs;
  while (overload.minArgs > 0 && (overload.args[overload.minArgs - 1].kinds & kind::Nil)) --overload.minArgs;
  for (const ArgumentType& a : overload.args) {
    overload.specificity += std::popcount(static_cast<unsigned>(a.kinds));
  }
  return overload;
}

template <auto F, int First, class Self = void>
Overload overloadOf() {
  using S = Signature<decltype(F), Self>;
  constexpr bool method = !std::is_void_v<Self>;
  return describe<typename S::Return, method>(&call<F, First, Self>, typename S::Parameters{});
}

// ---- properties: getters read self at 1; setters read self at 1 and the value at 3 ----

template <auto Member, class Self>
int fieldGetBody(lua_State* L) {
  const Self& self = StackOf<const Self&>::get(L, 1);
  using Field = std::remove_reference_t<decltype(self.*Member)>;
  return pushResult<const Field&>(L, self.*Member);
}

template <auto Member, class Self>
int fieldSetBody(lua_State* L) {
  Self& self = StackOf<Self&>::get(L, 1);
  using Field = std::remove_cvref_t<decltype(self.*Member)>;
  self.*Member = StackOf<Field>::get(L, 3);
  return 0;
}

template <auto Variable>
int variableGetBody(lua_State* L) {
  using Field = std::remove_pointer_t<decltype(Variable)>;
  return pushResult<const Field&>(L, *Variable);
}

template <auto Variable>
int variableSetBody(lua_State* L) {
  using Field = std::remove_cv_t<std::remove_pointer_t<decltype(Variable)>>;
  *Variable = StackOf<Field>::get(L, 3);
  return 0;
}

template <auto F, class Self, class... P>
int setterWith(lua_State* L, Params<P...>) {
  if constexpr (sizeof...(P) == 2) {
    using Target = std::tuple_element_t<0, std::tuple<P...>>;
    using Value = std::tuple_element_t<1, std::tuple<P...>>;
    Held<Target> self = StackOf<Target>::get(L, 1);
    std::invoke(F, std::forward<Held<Target>>(self), StackOf<Value>::get(L, 3));
  } else {
    static_assert(sizeof...(P) == 1, "a setter takes the value (and, on instances, self)");
    using Value = std::tuple_element_t<0, std::tuple<P...>>;
    std::invoke(F, StackOf<Value>::get(L, 3));
  }
  return 0;
}

template <auto F, class Self>
int setterBody(lua_State* L) {
  return setterWith<F, Self>(L, typename Signature<decltype(F), Self>::Parameters{});
}

template <auto Get>
constexpr bool isVariable() {
  using G = decltype(Get);
  return std::is_pointer_v<G> && !std::is_function_v<std::remove_pointer_t<G>>;
}

// The getter and setter of a property: Get/Set are a data member, a static variable, or functions.
template <class Self, auto Get, auto Set>
std::pair<lua_CFunction, lua_CFunction> propertyFunctions() {
  lua_CFunction get = nullptr;
  lua_CFunction set = nullptr;
  if constexpr (std::is_member_object_pointer_v<decltype(Get)>) {
    get = &guarded<&fieldGetBody<Get, Self>>;
    using Field = std::remove_reference_t<decltype(std::declval<Self&>().*Get)>;
    if constexpr (std::is_same_v<decltype(Set), std::nullptr_t> && !std::is_const_v<Field>) {
      set = &guarded<&fieldSetBody<Get, Self>>;
    }
  } else if constexpr (isVariable<Get>()) {
    get = &guarded<&variableGetBody<Get>>;
    if constexpr (std::is_same_v<decltype(Set), std::nullptr_t> &&
                  !std::is_const_v<std::remove_pointer_t<decltype(Get)>>) {
      set = &guarded<&variableSetBody<Get>>;
    }
  } else {
    get = &call<Get, 1, Self>;
  }
  if constexpr (!std::is_same_v<decltype(Set), std::nullptr_t>) {
    if constexpr (std::is_member_object_pointer_v<decltype(Set)>) set = &guarded<&fieldSetBody<Set, Self>>;
    else if constexpr (isVariable<Set>()) set = &guarded<&variableSetBody<Set>>;
    else set = &guarded<&setterBody<Set, Self>>;
  }
  return {get, set};
}

// The Lua-side type of a property, from its getter.
template <class Self, auto Get>
LabelFunction propertyLabel() {
  if constexpr (std::is_member_object_pointer_v<decltype(Get)>) {
    return &typeLabel<std::remove_reference_t<decltype(std::declval<Self&>().*Get)>>;
  } else if constexpr (isVariable<Get>()) {
    return &typeLabel<std::remove_pointer_t<decltype(Get)>>;
  } else {
    return &typeLabel<typename Signature<decltype(Get), Self>::Return>;
  }
}

}  // namespace luavm::detail
