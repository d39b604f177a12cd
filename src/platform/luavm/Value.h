#pragma once

#include <optional>

#include <lua.h>

#include "platform/engine/Debug.h"
#include "platform/luavm/Env.h"
#include "platform/luavm/Protected.h"
#include "platform/luavm/Reference.h"
#include "platform/luavm/Stack.h"
#include "platform/luavm/Type.h"

namespace luavm {

// Any Lua value held by the host (a parameter that takes "any value", a table key). Empty means nil.
class Value {
 public:
  Value() = default;
  explicit Value(Reference ref) : ref_(std::move(ref)) {}

  // Nil also once the reference is dead.
  Type type() const;
  bool isNil() const { return type() == Type::Nil; }
  const Reference& reference() const { return ref_; }

  // The value as T, or nothing when it does not convert (or the reference is not live).
  template <class T>
  std::optional<T> as() const {
    if (!ref_.live()) return std::nullopt;
    std::optional<T> result;
    Result<> done = protect(ref_.env()->state(), [&](lua_State* S) {
      ref_.push(S);
      if (Stack<T>::is(S, -1)) result.emplace(Stack<T>::get(S, -1));
    });
    if (!done) engine::Debug::LogError("[luavm.Value] conversion failed: {0}", done.error());
    return result;
  }

 private:
  Reference ref_;
};

template <>
struct Stack<Value> {
  static constexpr Kinds kinds = kind::Any;
  static constexpr bool byValue = true;
  static void push(lua_State* L, const Value& v) { v.reference().pushChecked(L); }
  static bool is(lua_State*, int) { return true; }
  static Value get(lua_State* L, int index) { return Value(Reference::at(L, index)); }
};

}  // namespace luavm
