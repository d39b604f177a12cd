#pragma once

namespace shell {

// Describes the input relays, the frame-rate overlay and whether a desktop window is open for Lua, and
// registers the engine's and the shell's UI components by name.
void registerUiClasses();

}  // namespace shell
