#pragma once

namespace shell {

// Describes GameReloader for Lua (CS.GameReloader.RestartGame).
void registerBootClasses();

}  // namespace shell
