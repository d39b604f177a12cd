#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Debug.h"
#include "platform/luavm/Table.h"

namespace shell {

// How the SDK wrappers deliver a result to a Lua handler table: skipped without a word when no table
// is set or it holds no function of that name; logged and dropped when the table belongs to a Lua run
// that has ended (an SDK answer arriving after a restart); an error raised by the Lua function is
// logged and goes no further. `owner` names the wrapper in the log ("QuickSDKAPI").
class LuaHandler {
 public:
  // Whether the table can take calls now (set and of the running Lua environment).
  static bool usable(const luavm::Table& table, std::string_view owner, std::string_view function);

  template <class... A>
  static bool call(const luavm::Table& table, std::string_view owner, std::string_view function, const A&... args) {
    if (!usable(table, owner, function) || !table.hasFunction(function)) return false;
    luavm::Result<> done = table.call(function, args...);
    if (!done) engine::Debug::LogError("[{0}] the Lua handler {1} failed: {2}", owner, function, done.error());
    return done.ok();
  }
};

}  // namespace shell
