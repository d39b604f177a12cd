/*
 * Keeps Lua values alive for the host through registry slots. Creating a reference records the
 * slot with its environment's link and current epoch, which later uses compare to detect release
 * or disposal. The slot is freed when the last copy goes.
 */
#include "platform/luavm/Reference.h"

#include <lauxlib.h>

#include "platform/engine/Debug.h"
#include "platform/luavm/Env.h"

namespace luavm {

Reference Reference::at(lua_State* L, int index) {
  Reference reference;
  if (lua_isnoneornil(L, index)) return reference;
  Env& env = Env::of(L);
  auto anchor = std::make_shared<Anchor>();
  anchor->link = env.link();
  anchor->epoch = env.link()->epoch;
  lua_pushvalue(L, index);
  anchor->ref = luaL_ref(L, LUA_REGISTRYINDEX);
  reference.anchor_ = std::move(anchor);
  return reference;
}

Reference::Anchor::~Anchor() {
  // The anchor shares ownership of the link, so this test works after the environment is gone; the
  // state is touched only once it passes.
  if (!link->env || ref == LUA_NOREF) return;
  // The link's state is used because the one given to at() may be a coroutine collected since.
  lua_State* L = link->L;
  if (lua_checkstack(L, 2)) luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

void Reference::pushChecked(lua_State* L) const {
  const State s = state();
  // An empty reference stands for nil, so it passes without an error line.
  if (s == State::Empty) {
    lua_pushnil(L);
    return;
  }
  if (s != State::Live) {
    unavailable(s, "Lua reference");
    lua_pushnil(L);
    return;
  }
  // Slot numbers mean something only in their own registry: slot 7 may hold an unrelated value in
  // another environment.
  if (anchor_->link->env != &Env::of(L)) {
    engine::Debug::LogError("[luavm.Reference] a Lua value of another environment cannot be passed to Lua");
    lua_pushnil(L);
    return;
  }
  push(L);
}

std::string Reference::unavailable(State state, const char* what) {
  switch (state) {
    case State::Released:
      engine::Debug::LogError("[luavm.Reference] {0} used after its environment released its callbacks", what);
      return "Lua callbacks were released";
    case State::Empty:
      engine::Debug::LogError("[luavm.Reference] empty {0} used", what);
      return "no Lua value is bound";
    case State::Disposed: return "Lua environment was disposed";
    case State::Live: break;
  }
  return {};
}

}  // namespace luavm
