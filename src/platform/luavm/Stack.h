#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <lauxlib.h>
#include <lua.h>

#include "platform/engine/Object.h"
#include "platform/luavm/ClassRegistry.h"
#include "platform/luavm/Errors.h"
#include "platform/luavm/Kinds.h"
#include "platform/luavm/Userdata.h"

namespace luavm {

// Conversions between C++ values and the Lua stack, one trait per type:
//   push(L, v)   pushes v (returns how many values it pushed where that can be more than one)
//   is(L, i)     whether the value at i converts
//   get(L, i)    the value at i, raising a Lua argument error when it does not convert (through
//                argError/typeError of Errors.h, so that the message names the call)
//   kinds        the Lua kinds a parameter of this type accepts, for choosing among overloads
//   byValue      a const reference parameter of this type is converted to a value
//   raiseFree    push never allocates, and tryGet(L, i, out) converts without raising: such values can
//                cross without a protected call
// Types without a trait of their own are host classes (described with luavm::Class): engine objects pass
// as T*, T&, engine::Ref<T> or std::shared_ptr<T>; plain host objects as std::shared_ptr<T> (Lua co-owns
// them), T& or T* (parameters only), or by value (copied); value types (IsValueType) by value or reference.
template <class T, class Enable = void>
struct Stack;

namespace detail {

[[noreturn]] inline void integerError(lua_State* L, int index) {
  if (lua_isnumber(L, index)) luavm::argError(L, index, "number has no integer representation");
  luavm::typeError(L, index, "integer");
  __builtin_unreachable();
}

template <class T>
constexpr bool fitsInteger(lua_Integer v) {
  if constexpr (std::is_signed_v<T>) {
    return v >= static_cast<lua_Integer>(std::numeric_limits<T>::min()) &&
           v <= static_cast<lua_Integer>(std::numeric_limits<T>::max());
  } else if constexpr (sizeof(T) < sizeof(lua_Integer)) {
    return v >= 0 && v <= static_cast<lua_Integer>(std::numeric_limits<T>::max());
  } else {
    return v >= 0;
  }
}

}  // namespace detail

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct Stack<T> {
  static constexpr Kinds kinds = kind::Integer;
  static constexpr bool byValue = true;
  static constexpr bool raiseFree = true;
  static void push(lua_State* L, T v) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(lua_Integer)) {
      if (v > static_cast<T>(std::numeric_limits<lua_Integer>::max())) {
        lua_pushnumber(L, static_cast<lua_Number>(v));
        return;
      }
    }
    lua_pushinteger(L, static_cast<lua_Integer>(v));
  }
  static bool is(lua_State* L, int index) {
    int ok = 0;
    const lua_Integer v = lua_tointegerx(L, index, &ok);
    return ok && detail::fitsInteger<T>(v);
  }
  static bool tryGet(lua_State* L, int index, T& out) {
    int ok = 0;
    const lua_Integer v = lua_tointegerx(L, index, &ok);
    if (!ok || !detail::fitsInteger<T>(v)) return false;
    out = static_cast<T>(v);
    return true;
  }
  static T get(lua_State* L, int index) {
    int ok = 0;
    const lua_Integer v = lua_tointegerx(L, index, &ok);
    if (!ok) detail::integerError(L, index);
    if (!detail::fitsInteger<T>(v)) luavm::argError(L, index, "integer out of range");
    return static_cast<T>(v);
  }
};

template <class T>
  requires std::is_floating_point_v<T>
struct Stack<T> {
  static constexpr Kinds kinds = kind::Number;
  static constexpr bool byValue = true;
  static constexpr bool raiseFree = true;
  static void push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
  static bool is(lua_State* L, int index) { return lua_isnumber(L, index); }
  static bool tryGet(lua_State* L, int index, T& out) {
    int ok = 0;
    const lua_Number v = lua_tonumberx(L, index, &ok);
    out = static_cast<T>(v);
    return ok;
  }
  static T get(lua_State* L, int index) {
    int ok = 0;
    const lua_Number v = lua_tonumberx(L, index, &ok);
    if (!ok) luavm::typeError(L, index, "number");
    return static_cast<T>(v);
  }
};

// nil and an absent argument read as false.
template <>
struct Stack<bool> {
  static constexpr Kinds kinds = kind::Boolean | kind::Nil;
  static constexpr bool byValue = true;
  static constexpr bool raiseFree = true;
  static void push(lua_State* L, bool v) { lua_pushboolean(L, v); }
  static bool is(lua_State* L, int index) { return lua_isboolean(L, index) || lua_isnoneornil(L, index); }
  static bool tryGet(lua_State* L, int index, bool& out) {
    out = lua_toboolean(L, index) != 0;
    return is(L, index);
  }
  static bool get(lua_State* L, int index) {
    if (!is(L, index)) luavm::typeError(L, index, "boolean");
    return lua_toboolean(L, index) != 0;
  }
};

// Enumerations are integers in Lua.
template <class T>
  requires std::is_enum_v<T>
struct Stack<T> {
  using Underlying = std::underlying_type_t<T>;
  static constexpr Kinds kinds = kind::Integer;
  static constexpr bool byValue = true;
  static constexpr bool raiseFree = true;
  static void push(lua_State* L, T v) { Stack<Underlying>::push(L, static_cast<Underlying>(v)); }
  static bool is(lua_State* L, int index) { return Stack<Underlying>::is(L, index); }
  static bool tryGet(lua_State* L, int index, T& out) {
    Underlying v{};
    if (!Stack<Underlying>::tryGet(L, index, v)) return false;
    out = static_cast<T>(v);
    return true;
  }
  static T get(lua_State* L, int index) { return static_cast<T>(Stack<Underlying>::get(L, index)); }
};

// Texts are UTF-8 bytes; numbers convert as Lua converts them.
template <>
struct Stack<std::string> {
  static constexpr Kinds kinds = kind::String;
  static constexpr bool byValue = true;
  static void push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
  static bool is(lua_State* L, int index) { return lua_type(L, index) == LUA_TSTRING || lua_isnumber(L, index); }
  static std::string get(lua_State* L, int index) {
    size_t size = 0;
    const char* text = lua_tolstring(L, index, &size);
    if (!text) luavm::typeError(L, index, "string");
    return std::string(text, size);
  }
};

// A view of a Lua string; valid while the string stays on the stack (for the length of a bound call).
template <>
struct Stack<std::string_view> {
  static constexpr Kinds kinds = kind::String;
  static constexpr bool byValue = true;
  static void push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
  static bool is(lua_State* L, int index) { return Stack<std::string>::is(L, index); }
  static std::string_view get(lua_State* L, int index) {
    size_t size = 0;
    const char* text = lua_tolstring(L, index, &size);
    if (!text) luavm::typeError(L, index, "string");
    return std::string_view(text, size);
  }
};

template <>
struct Stack<const char*> {
  static constexpr Kinds kinds = kind::String | kind::Nil;
  static constexpr bool byValue = true;
  static void push(lua_State* L, const char* v) {
    if (v) lua_pushstring(L, v);
    else lua_pushnil(L);
  }
  static bool is(lua_State* L, int index) { return lua_isnoneornil(L, index) || Stack<std::string>::is(L, index); }
  static const char* get(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return nullptr;
    const char* text = lua_tostring(L, index);
    if (!text) luavm::typeError(L, index, "string");
    return text;
  }
};

template <class T>
struct Stack<std::optional<T>> {
  static constexpr Kinds kinds = Stack<T>::kinds | kind::Nil;
  static constexpr bool byValue = true;
  static void push(lua_State* L, const std::optional<T>& v) {
    if (v) Stack<T>::push(L, *v);
    else lua_pushnil(L);
  }
  static bool is(lua_State* L, int index) { return lua_isnoneornil(L, index) || Stack<T>::is(L, index); }
  static std::optional<T> get(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return std::nullopt;
    return Stack<T>::get(L, index);
  }
};

namespace detail {
// Gives a list that has nil items its length: t.n and a metatable whose __len reads it.
void keepLength(lua_State* L, int table, lua_Integer size);
}  // namespace detail

// Lua arrays: items 1..#t. A list with nil items among them (or at its end) keeps its length: #t and t.n
// give the host's count, and the nil items read as nil.
template <class T, class A>
struct Stack<std::vector<T, A>> {
  static constexpr Kinds kinds = kind::Table;
  static constexpr bool byValue = true;
  static void push(lua_State* L, const std::vector<T, A>& v) {
    lua_createtable(L, static_cast<int>(v.size()), 0);
    lua_Integer i = 0;
    bool holes = false;
    for (const auto& element : v) {
      Stack<T>::push(L, element);
      holes = holes || lua_isnil(L, -1);
      lua_rawseti(L, -2, ++i);
    }
    if (holes) detail::keepLength(L, lua_gettop(L), i);
  }
  static bool is(lua_State* L, int index) { return lua_istable(L, index); }
  static std::vector<T, A> get(lua_State* L, int index) {
    index = lua_absindex(L, index);
    if (!lua_istable(L, index)) typeError(L, index, "table");
    const auto size = luaL_len(L, index);  // a list that came from the host keeps its own length
    std::vector<T, A> result;
    result.reserve(static_cast<size_t>(size));
    for (lua_Integer i = 1; i <= size; ++i) {
      lua_rawgeti(L, index, i);
      if (!Stack<T>::is(L, -1)) {
        const char* got = luaL_typename(L, -1);
        luavm::argError(L, index, lua_pushfstring(L, "element %d is a %s", static_cast<int>(i), got));
      }
      result.push_back(Stack<T>::get(L, -1));
      lua_pop(L, 1);
    }
    return result;
  }
};

// Several results of a bound function.
template <class... T>
struct Stack<std::tuple<T...>> {
  static int push(lua_State* L, const std::tuple<T...>& v) {
    std::apply([L](const T&... e) { (Stack<T>::push(L, e), ...); }, v);
    return static_cast<int>(sizeof...(T));
  }
};

// ---- host classes ----

namespace detail {

template <class T>
[[noreturn]] void objectError(lua_State* L, int index) {
  userdata::typeError(L, index, classIdOf<T>());
}

template <class T>
T* engineAt(lua_State* L, int index, bool nilAllowed) {
  const EngineRecord* r = userdata::engineRecord(L, index, classIdOf<T>());
  if (r) {
    engine::Object* object = engine::Object::resolve(r->handle);
    if (!object && !nilAllowed) userdata::destroyedError(L, index);
    return static_cast<T*>(object);
  }
  if (!nilAllowed || !lua_isnoneornil(L, index)) objectError<T>(L, index);
  return nullptr;
}

template <class T>
T* sharedAt(lua_State* L, int index, bool nilAllowed) {
  if (void* object = userdata::sharedObject(L, index, classIdOf<T>())) return static_cast<T*>(object);
  if (!nilAllowed || !lua_isnoneornil(L, index)) objectError<T>(L, index);
  return nullptr;
}

template <class T>
T* valueAt(lua_State* L, int index, bool nilAllowed) {
  if (T* v = userdata::value<T>(L, index)) return v;
  if (!nilAllowed || !lua_isnoneornil(L, index)) objectError<T>(L, index);
  return nullptr;
}

// Where an object of class T lives, whatever its storage.
template <class T>
T* objectAt(lua_State* L, int index, bool nilAllowed) {
  constexpr Storage storage = storageOf<T>();
  if constexpr (storage == Storage::Engine) return engineAt<T>(L, index, nilAllowed);
  else if constexpr (storage == Storage::Value) return valueAt<T>(L, index, nilAllowed);
  else return sharedAt<T>(L, index, nilAllowed);
}

template <class T>
bool isObject(lua_State* L, int index) {
  constexpr Storage storage = storageOf<T>();
  if constexpr (storage == Storage::Engine) return userdata::engineRecord(L, index, classIdOf<T>()) != nullptr;
  else if constexpr (storage == Storage::Value) return userdata::value<T>(L, index) != nullptr;
  else return userdata::sharedObject(L, index, classIdOf<T>()) != nullptr;
}

}  // namespace detail

// A host class by value: value types and plain objects are copied; engine objects have no value form.
// (The checks sit in the functions, so that asking whether this trait has a member stays harmless.)
template <class T, class Enable>
struct Stack {
  static constexpr Kinds kinds = kind::Userdata;
  static ClassId classId() { return classIdOf<T>(); }
  static void push(lua_State* L, const T& v) {
    static_assert(std::is_class_v<T>, "no conversion to Lua for this type");
    static_assert(storageOf<T>() != Storage::Engine, "engine objects pass to Lua as T*, T& or engine::Ref<T>");
    if constexpr (storageOf<T>() == Storage::Value) userdata::pushValue(L, v);
    else userdata::pushShared(L, std::make_shared<T>(v));
  }
  static bool is(lua_State* L, int index) { return detail::isObject<T>(L, index); }
  static T get(lua_State* L, int index) {
    static_assert(storageOf<T>() != Storage::Engine, "engine objects pass to Lua as T*, T& or engine::Ref<T>");
    return *detail::objectAt<T>(L, index, false);
  }
};

// A reference to the object Lua holds; an engine object that was destroyed raises "object was destroyed".
template <class T>
struct Stack<T&> {
  using Bare = std::remove_cv_t<T>;
  static constexpr Kinds kinds = kind::Userdata;
  static ClassId classId() { return classIdOf<Bare>(); }
  static void push(lua_State* L, T& v) {
    if constexpr (storageOf<Bare>() == Storage::Engine) userdata::pushEngine(L, const_cast<Bare*>(&v), classIdOf<Bare>());
    else if constexpr (storageOf<Bare>() == Storage::Value) userdata::pushValue(L, v);
    else static_assert(storageOf<Bare>() != Storage::Shared, "return plain host objects as std::shared_ptr<T>");
  }
  static bool is(lua_State* L, int index) { return detail::isObject<Bare>(L, index); }
  static T& get(lua_State* L, int index) { return *detail::objectAt<Bare>(L, index, false); }
};

// nil is nullptr; a destroyed engine object is nullptr too.
template <class T>
struct Stack<T*> {
  using Bare = std::remove_cv_t<T>;
  static_assert(std::is_class_v<Bare>, "no conversion to Lua for this pointer type");
  static constexpr Kinds kinds = kind::Userdata | kind::Nil;
  static constexpr bool byValue = true;
  static ClassId classId() { return classIdOf<Bare>(); }
  static void push(lua_State* L, T* v) {
    if constexpr (storageOf<Bare>() == Storage::Engine) {
      userdata::pushEngine(L, const_cast<Bare*>(v), classIdOf<Bare>());
    } else if constexpr (storageOf<Bare>() == Storage::Value) {
      if (v) userdata::pushValue(L, *v);
      else lua_pushnil(L);
    } else {
      static_assert(storageOf<Bare>() != Storage::Shared, "return plain host objects as std::shared_ptr<T>");
    }
  }
  static bool is(lua_State* L, int index) { return lua_isnoneornil(L, index) || detail::isObject<Bare>(L, index); }
  static T* get(lua_State* L, int index) { return detail::objectAt<Bare>(L, index, true); }
};

template <class T>
struct Stack<std::shared_ptr<T>> {
  using Bare = std::remove_cv_t<T>;
  static constexpr Kinds kinds = kind::Userdata | kind::Nil;
  static constexpr bool byValue = true;
  static ClassId classId() { return classIdOf<Bare>(); }
  static void push(lua_State* L, const std::shared_ptr<T>& v) {
    if constexpr (storageOf<Bare>() == Storage::Engine) userdata::pushEngine(L, const_cast<Bare*>(v.get()), classIdOf<Bare>());
    else userdata::pushShared(L, v);
  }
  static void push(lua_State* L, std::shared_ptr<T>&& v) {
    if constexpr (storageOf<Bare>() == Storage::Engine) userdata::pushEngine(L, const_cast<Bare*>(v.get()), classIdOf<Bare>());
    else userdata::pushShared(L, std::move(v));
  }
  static bool is(lua_State* L, int index) { return lua_isnoneornil(L, index) || detail::isObject<Bare>(L, index); }
  static std::shared_ptr<T> get(lua_State* L, int index) {
    if constexpr (storageOf<Bare>() == Storage::Engine) {
      Bare* object = detail::engineAt<Bare>(L, index, true);
      if (!object) return nullptr;
      return std::shared_ptr<T>(object->shared_from_this(), object);
    } else {
      static_assert(storageOf<Bare>() == Storage::Shared, "value types pass by value or reference");
      Bare* object = detail::sharedAt<Bare>(L, index, true);
      if (!object) return nullptr;
      return std::shared_ptr<T>(userdata::sharedRecord(L, index)->owner, object);
    }
  }
};

template <class T>
struct Stack<engine::Ref<T>> {
  static_assert(storageOf<T>() == Storage::Engine, "engine::Ref holds engine objects only");
  static constexpr Kinds kinds = kind::Userdata | kind::Nil;
  static constexpr bool byValue = true;
  static ClassId classId() { return classIdOf<T>(); }
  static void push(lua_State* L, const engine::Ref<T>& v) { userdata::pushEngine(L, v.get(), classIdOf<T>()); }
  static bool is(lua_State* L, int index) { return Stack<T*>::is(L, index); }
  static engine::Ref<T> get(lua_State* L, int index) { return engine::refOf(detail::engineAt<T>(L, index, true)); }
};

// ---- helpers for the binding's templates ----

// The trait that converts a parameter declared as P: const references to value-like types read as
// values; references to host classes read as references to the object Lua holds.
template <class P>
struct ParamTrait {
  using Bare = std::remove_cvref_t<P>;
  static constexpr bool valueLike = requires { Stack<Bare>::byValue; };
  using type = std::conditional_t<std::is_lvalue_reference_v<P> && !valueLike,
                                  Stack<std::remove_reference_t<P>&>, Stack<Bare>>;
};
template <class P>
using StackOf = typename ParamTrait<P>::type;

// The trait for a value of deduced type T handed over by const reference (a text literal reads as const char*).
template <class T>
using StackFor = StackOf<std::decay_t<const T>>;

template <class P>
constexpr bool raiseFree() {
  if constexpr (std::is_void_v<P>) return true;
  else if constexpr (requires { StackOf<P>::raiseFree; }) return StackOf<P>::raiseFree;
  else return false;
}

template <class P>
ArgumentType argumentType() {
  ArgumentType accepted{StackOf<P>::kinds, 0};
  if constexpr (requires { StackOf<P>::classId(); }) accepted.classId = StackOf<P>::classId();
  return accepted;
}

// Pushes a result; how many values it became.
template <class R>
int pushResult(lua_State* L, R&& value) {
  using Trait = StackOf<R>;
  if constexpr (std::is_same_v<decltype(Trait::push(L, std::forward<R>(value))), int>) {
    return Trait::push(L, std::forward<R>(value));
  } else {
    Trait::push(L, std::forward<R>(value));
    return 1;
  }
}

}  // namespace luavm
