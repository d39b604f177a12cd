#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <lauxlib.h>
#include <lua.h>

#include "platform/engine/Debug.h"
#include "platform/luavm/Env.h"
#include "platform/luavm/Errors.h"
#include "platform/luavm/Function.h"
#include "platform/luavm/Protected.h"
#include "platform/luavm/Reference.h"
#include "platform/luavm/Stack.h"
#include "platform/luavm/Type.h"
#include "platform/luavm/Value.h"

namespace luavm {

// A Lua table held by the host: read and write fields (through metamethods, as Lua code would), call a
// function stored in a field. Every operation runs protected; a failure is logged and reads as nothing.
// A table whose environment is gone reads as empty. Main thread only.
class Table {
 public:
  Table() = default;
  explicit Table(Reference ref) : ref_(std::move(ref)) {}

  // A new empty table in `env`.
  static Table create(Env& env);

  explicit operator bool() const { return !ref_.empty(); }
  bool live() const { return ref_.live(); }
  const Reference& reference() const { return ref_; }

  // The field converted to T; nothing when it is nil or of another type.
  template <class T>
  std::optional<T> get(std::string_view key) const {
    return read<T>([&](lua_State* S) { pushKey(S, key); });
  }
  template <class T>
  std::optional<T> get(lua_Integer index) const {
    return read<T>([&](lua_State* S) { lua_pushinteger(S, index); });
  }

  template <class T>
  bool set(std::string_view key, const T& value) const {
    return write([&](lua_State* S) { pushKey(S, key); }, [&](lua_State* S) { StackFor<T>::push(S, value); });
  }
  template <class T>
  bool set(lua_Integer index, const T& value) const {
    return write([&](lua_State* S) { lua_pushinteger(S, index); }, [&](lua_State* S) { StackFor<T>::push(S, value); });
  }

  Type typeOf(std::string_view key) const;
  bool hasFunction(std::string_view name) const { return typeOf(name) == Type::Function; }
  // The length as Lua's # operator gives it.
  size_t length() const;
  // Visits every entry (in Lua's order); the callback may throw std::exception to stop with that error.
  bool forEach(const std::function<void(const Value& key, const Value& value)>& visit) const;

  // Calls the function in field `name` with `args` (as a plain function: the table is not passed) and
  // converts its first result to R. Fails when the field is not a function.
  template <class R = void, class... A>
  Result<R> call(std::string_view name, const A&... args) const {
    lua_State* L = nullptr;
    if (std::string why; !enter(L, why)) return Result<R>::failure(why);
    Env::CallScope scope(Env::of(L));
    std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> value{};
    Result<> done = protect(L, [&](lua_State* S) {
      ref_.push(S);
      pushKey(S, name);
      if (lua_gettable(S, -2) != LUA_TFUNCTION) {
        raise(S, "field '" + std::string(name) + "' is not a function");
      }
      (StackFor<A>::push(S, args), ...);
      lua_call(S, static_cast<int>(sizeof...(A)), std::is_void_v<R> ? 0 : 1);
      if constexpr (!std::is_void_v<R>) {
        if (!StackOf<R>::is(S, -1)) raise(S, detail::wrongResult(S, -1));
        value.emplace(StackOf<R>::get(S, -1));
      }
    });
    if (!done) return Result<R>::failure(done.error());
    if constexpr (std::is_void_v<R>) return {};
    else return std::move(*value);
  }

 private:
  static void pushKey(lua_State* L, std::string_view key) { lua_pushlstring(L, key.data(), key.size()); }
  bool enter(lua_State*& L, std::string& why) const;
  void report(const Result<>& done, const char* operation) const;

  template <class T, class PushKey>
  std::optional<T> read(PushKey&& pushKey) const {
    lua_State* L = nullptr;
    if (std::string why; !enter(L, why)) return std::nullopt;
    std::optional<T> value;
    Result<> done = protect(L, [&](lua_State* S) {
      ref_.push(S);
      pushKey(S);
      lua_gettable(S, -2);
      if (!lua_isnil(S, -1) && StackOf<T>::is(S, -1)) value.emplace(StackOf<T>::get(S, -1));
    });
    report(done, "reading");
    return value;
  }

  template <class PushKey, class PushValue>
  bool write(PushKey&& pushKey, PushValue&& pushValue) const {
    lua_State* L = nullptr;
    if (std::string why; !enter(L, why)) return false;
    Result<> done = protect(L, [&](lua_State* S) {
      ref_.push(S);
      pushKey(S);
      pushValue(S);
      lua_settable(S, -3);
    });
    report(done, "writing");
    return done.ok();
  }

  Reference ref_;
};

template <>
struct Stack<Table> {
  static constexpr Kinds kinds = kind::Table | kind::Nil;
  static constexpr bool byValue = true;
  static void push(lua_State* L, const Table& t) { t.reference().pushChecked(L); }
  static bool is(lua_State* L, int index) { return lua_isnoneornil(L, index) || lua_istable(L, index); }
  static Table get(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return {};
    if (!lua_istable(L, index)) luavm::typeError(L, index, "table");
    return Table(Reference::at(L, index));
  }
};

}  // namespace luavm
