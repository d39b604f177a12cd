#pragma once

#include <cstdint>

struct lua_State;

namespace luavm {

class Env;

// What an environment shares with every reference it hands out. It outlives the environment, so a
// reference held by the host can tell later that its environment was disposed or released it.
struct EnvLink {
  Env* env = nullptr;      // nullptr once the environment is disposed
  lua_State* L = nullptr;  // the main thread of the environment
  uint32_t epoch = 0;      // bumped by Env::releaseCallbacks: older references are inert
};

}  // namespace luavm
