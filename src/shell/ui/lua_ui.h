#pragma once

namespace shell {

// Describes the input relays for Lua and registers the UI components of the shell by name.
void registerUiClasses();

}  // namespace shell
