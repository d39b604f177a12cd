#pragma once

namespace shell {

// Describes every host class that Lua reaches as CS.<Name>. Runs before each new Lua environment;
// describing again is harmless.
void registerLuaClasses();

}  // namespace shell
