#pragma once

namespace shell {

// Describes CS.Network for Lua. Calling again is harmless.
void registerNetClasses();

}  // namespace shell
