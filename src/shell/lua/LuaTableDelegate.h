#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/luavm/Table.h"
#include "platform/luavm/Value.h"
#include "platform/luavm/Vectors.h"  // vectors pass as values: the trait must be seen wherever one is sent

namespace shell {

// A host component's link to a Lua table of functions called by name (plain calls: the table is not
// passed first). Whether the table has a function is asked once per name and remembered until the next
// Bind, so a function Lua adds later stays unseen and one it removes later is still reported; the calls
// themselves read the function from the table every time. An error raised by the Lua function travels,
// as an exception, to the code that made the call. Main thread only.
class LuaTableDelegate {
 public:
  void Bind(const luavm::Table& t);
  bool HasFunc(const std::string& funName);

  // Calls the function with `args`, if HasFunc.
  template <class... A>
  void Action(const std::string& funName, const A&... args) {
    if (!HasFunc(funName)) return;
    auto done = _delegate.call<void>(funName, args...);
    if (!done) throw std::runtime_error(done.error());
  }

  // Calls the function with `args` and converts its first result to R; R's empty value (none, 0, false,
  // "") when HasFunc is false or the result does not convert.
  template <class R, class... A>
  R CallLua(const std::string& funName, const A&... args) {
    if (!HasFunc(funName)) return R{};
    auto done = _delegate.call<luavm::Value>(funName, args...);
    if (!done) throw std::runtime_error(done.error());
    return done.value().template as<R>().value_or(R{});
  }

 private:
  luavm::Table _delegate;
  std::map<std::string, bool, std::less<>> _quick;
};

}  // namespace shell
