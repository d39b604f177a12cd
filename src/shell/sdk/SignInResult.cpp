/*
 * Empties the caller's handler slot, then calls one of two Lua callbacks on the table it held.
 */
#include "shell/sdk/SignInResult.h"

#include <utility>

#include "shell/sdk/LuaHandler.h"

namespace shell {

void deliverSignInResult(luavm::Table& hander, const char* owner, bool success, const std::string& msg,
                         const std::string& userId, const std::string& token) {
  // Emptied before the call, so a new sign-in started inside the callback can store its own table
  // without losing it.
  const luavm::Table table = std::exchange(hander, {});
  if (success) LuaHandler::call(table, owner, "OnLoginSuccess", userId, token);
  else LuaHandler::call(table, owner, "OnLoginFailed", msg);
}

}  // namespace shell
