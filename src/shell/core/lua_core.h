#pragma once

namespace shell {

// Describes CoroutineHelper, GamePrefs, MyAppInfo and Defines for Lua (CS.<Name>).
void registerCoreClasses();

}  // namespace shell
