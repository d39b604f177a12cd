#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include <lauxlib.h>
#include <lua.h>

#include "platform/engine/Debug.h"
#include "platform/luavm/Env.h"
#include "platform/luavm/Errors.h"
#include "platform/luavm/Protected.h"
#include "platform/luavm/Reference.h"
#include "platform/luavm/Result.h"
#include "platform/luavm/Stack.h"
#include "platform/luavm/TypeLabel.h"

namespace luavm {

template <class Signature>
class Function;

namespace detail {

std::string wrongResult(lua_State* L, int index);

// Calls the function of `ref` (live) with `args` in protected mode and converts its first result into
// `out`; false with `error` set when the call or the conversion failed.
template <class R, class... A>
bool callReference(const Reference& ref, std::conditional_t<std::is_void_v<R>, bool, std::optional<R>>& out,
                   std::string& error, const A&... args) {
  constexpr int results = std::is_void_v<R> ? 0 : 1;
  Env& env = *ref.env();
  lua_State* L = env.link()->L;
  // Outside any call into Lua the main thread's stack holds only what the host left: the minimum stack
  // Lua guarantees covers a call with a few arguments.
  constexpr bool fewValues = sizeof...(A) + 2 <= LUA_MINSTACK / 2;
  const bool roomKnown = fewValues && !env.inCall();
  Env::CallScope scope(env);
  const int top = lua_gettop(L);
  if constexpr ((raiseFree<R>() && ... && raiseFree<A>())) {
    // Numbers and booleans cannot fail on the way in or out: one lua_pcall is all the protection needed.
    if (!roomKnown && !lua_checkstack(L, static_cast<int>(sizeof...(A)) + 2)) {
      error = "stack overflow";
      return false;
    }
    lua_pushcfunction(L, traceback);
    ref.push(L);
    (StackOf<A>::push(L, args), ...);
    const int status = lua_pcall(L, static_cast<int>(sizeof...(A)), results, top + 1);
    bool ok = status == LUA_OK;
    if (!ok) {
      error = errorText(L, status);
    } else if constexpr (!std::is_void_v<R>) {
      R value{};
      ok = StackOf<R>::tryGet(L, -1, value);
      if (ok) out.emplace(value);
      else error = wrongResult(L, -1);
    }
    lua_settop(L, top);
    return ok;
  } else {
    Result<> done = protect(L, [&](lua_State* S) {
      ref.push(S);
      (StackOf<A>::push(S, args), ...);
      lua_call(S, static_cast<int>(sizeof...(A)), results);
      if constexpr (!std::is_void_v<R>) {
        if (!StackOf<R>::is(S, -1)) raise(S, wrongResult(S, -1));
        out.emplace(StackOf<R>::get(S, -1));
      }
    });
    if (!done) error = done.error();
    return done.ok();
  }
}

template <class R>
using ResultSlot = std::conditional_t<std::is_void_v<R>, bool, std::optional<R>>;

}  // namespace detail

// A typed host callback bound to a Lua function. Calling it runs the function in protected mode:
// operator() logs an error and returns the empty value of R; call() returns the error. A callback whose
// environment was disposed does nothing; one whose environment released its callbacks logs an error.
// Copies share the one Lua reference. Main thread only.
template <class R, class... A>
class Function<R(A...)> {
 public:
  Function() = default;
  explicit Function(Reference ref) : ref_(std::move(ref)) {}

  // Whether a Lua function is bound (it may be inert: see live()).
  explicit operator bool() const { return !ref_.empty(); }
  bool live() const { return ref_.live(); }
  const Reference& reference() const { return ref_; }

  R operator()(A... args) const {
    const Reference::State state = ref_.state();
    detail::ResultSlot<R> value{};
    if (state == Reference::State::Live) {
      std::string error;
      if (!detail::callReference<R, A...>(ref_, value, error, args...)) engine::Debug::LogError(error);
    } else {
      Reference::unavailable(state, "Lua callback");
    }
    if constexpr (!std::is_void_v<R>) return value ? std::move(*value) : R{};
  }

  Result<R> call(A... args) const {
    const Reference::State state = ref_.state();
    if (state != Reference::State::Live) return Result<R>::failure(Reference::unavailable(state, "Lua callback"));
    detail::ResultSlot<R> value{};
    std::string error;
    if (!detail::callReference<R, A...>(ref_, value, error, args...)) return Result<R>::failure(std::move(error));
    if constexpr (std::is_void_v<R>) return {};
    else return std::move(*value);
  }

 private:
  Reference ref_;
};

template <class R, class... A>
struct Stack<Function<R(A...)>> {
  static constexpr Kinds kinds = kind::Function | kind::Nil;
  static constexpr bool byValue = true;
  static void push(lua_State* L, const Function<R(A...)>& f) { f.reference().pushChecked(L); }
  static bool is(lua_State* L, int index) { return lua_isnoneornil(L, index) || lua_isfunction(L, index); }
  static Function<R(A...)> get(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return {};
    if (!lua_isfunction(L, index)) luavm::typeError(L, index, "function");
    return Function<R(A...)>(Reference::at(L, index));
  }
};

template <class R, class... A>
struct TypeLabel<Function<R(A...)>> {
  static std::string text() {
    std::string label = "function(" + labelList<A...>() + ")";
    if constexpr (!std::is_void_v<R>) label += ": " + typeLabel<R>();
    return optionalLabel(std::move(label));
  }
};

}  // namespace luavm
