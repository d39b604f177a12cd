#pragma once

#include <string>
#include <vector>

namespace luavm {

class Env;

// The Lua API as the binding describes it: every class under CS with its constructors, functions,
// properties (with their types and whether Lua may assign them), enumerations and constants, then the
// globals the host adds. Plain text, or Markdown for docs/lua-api.md. Classes and members in name order,
// so the same build always prints the same text.
struct Global {
  std::string name;
  std::string type;  // Lua's type name of its value
  std::string note;
};
std::string apiReference(const std::vector<Global>& globals, bool markdown);

// The globals of `env` that a plain Lua state with the standard libraries does not have, in name order.
std::vector<Global> hostGlobals(Env& env);

}  // namespace luavm
