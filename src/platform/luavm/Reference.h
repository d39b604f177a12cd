#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <lauxlib.h>
#include <lua.h>

#include "platform/luavm/EnvLink.h"

namespace luavm {

class Env;

// A checked reference from the host to a Lua value (kept in the registry). Copies share the one Lua
// reference. Before every use it checks that its environment is still alive and has not released it, so
// a callback that arrives after a restart is dropped instead of running in a dead state. Main thread only.
class Reference {
 public:
  enum class State { Empty, Live, Released, Disposed };

  Reference() = default;
  // References the value at `index`; nil gives an empty reference. May raise like any Lua operation, so
  // call it from a bound function or inside protect().
  static Reference at(lua_State* L, int index);

  State state() const {
    if (!anchor_) return State::Empty;
    const EnvLink& link = *anchor_->link;
    if (!link.env) return State::Disposed;
    return link.epoch == anchor_->epoch ? State::Live : State::Released;
  }
  bool empty() const { return !anchor_; }
  bool live() const { return state() == State::Live; }
  // The environment while it is alive (also when it released this reference), else nullptr.
  Env* env() const { return anchor_ ? anchor_->link->env : nullptr; }

  // Pushes the value; only for a live reference, onto a state of its own environment.
  void push(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, anchor_->ref); }
  // Pushes the value onto any state; nil (with an error line) when the reference is released, dead, or
  // belongs to another environment.
  void pushChecked(lua_State* L) const;

  // Why a reference that is not live cannot be used; logs an error line for a released or empty one
  // (a disposed environment drops the use silently).
  static std::string unavailable(State state, const char* what);

 private:
  struct Anchor {
    std::shared_ptr<EnvLink> link;
    int ref = LUA_NOREF;
    uint32_t epoch = 0;
    Anchor() = default;
    Anchor(const Anchor&) = delete;
    Anchor& operator=(const Anchor&) = delete;
    ~Anchor();
  };
  std::shared_ptr<const Anchor> anchor_;
};

}  // namespace luavm
