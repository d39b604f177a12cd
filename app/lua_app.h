#pragma once

namespace gameshell {

// Describes the command's own classes for Lua (CS.Terminal); once, before the shell runs.
void registerAppClasses();

}  // namespace gameshell
