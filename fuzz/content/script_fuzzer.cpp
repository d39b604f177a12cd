// The script descrambler and what reads its output: descrambling twice gives the bytes back, and the
// descrambled text compiles as Lua source or fails with Lua's message, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include "shell/lua/LuaFileLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string original(reinterpret_cast<const char*>(data), size);
  std::string bytes = original;
  shell::LuaFileLoader::D(bytes);
  std::string twice = bytes;
  if (shell::LuaFileLoader::D(twice) != original) std::abort();
  lua_State* L = luaL_newstate();
  if (!L) return 0;
  luaL_loadbufferx(L, bytes.data(), bytes.size(), "script", "t");
  lua_close(L);
  return 0;
}
