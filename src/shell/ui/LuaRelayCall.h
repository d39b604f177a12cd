#pragma once

#include <stdexcept>
#include <string_view>

#include "platform/luavm/Table.h"
#include "platform/luavm/Vectors.h"  // vectors pass as values: the trait must be seen wherever one is sent

namespace shell {

// The relays' one way into Lua: the function is fetched from `table` by name at every event; without a
// table, or without a function under that name, the event is dropped. An error raised by the function
// travels, as an exception, to the event dispatch that raised the event (which logs it).
template <class... A>
void callLuaRelay(const luavm::Table& table, std::string_view name, const A&... args) {
  if (!table || !table.hasFunction(name)) return;
  auto done = table.call<void>(name, args...);
  if (!done) throw std::runtime_error(done.error());
}

}  // namespace shell
