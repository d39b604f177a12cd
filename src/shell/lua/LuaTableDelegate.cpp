#include "shell/lua/LuaTableDelegate.h"

namespace shell {

void LuaTableDelegate::Bind(const luavm::Table& t) {
  _delegate = t;
  _quick.clear();
}

bool LuaTableDelegate::HasFunc(const std::string& funName) {
  if (auto it = _quick.find(funName); it != _quick.end()) return it->second;
  if (!_delegate) return false;  // not remembered: a table bound later is asked afresh
  const bool has = _delegate.hasFunction(funName);
  _quick.emplace(funName, has);
  return has;
}

}  // namespace shell
