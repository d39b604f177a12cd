#pragma once

#include <string>

#include "platform/luavm/Table.h"

namespace shell {

// Delivers a sign-in result to the handler table of the sign-in in progress, which is forgotten first so
// that a result reaches it at most once: "OnLoginSuccess"(user id, token) or "OnLoginFailed"(msg).
void deliverSignInResult(luavm::Table& hander, const char* owner, bool success, const std::string& msg,
                         const std::string& userId, const std::string& token);

}  // namespace shell
