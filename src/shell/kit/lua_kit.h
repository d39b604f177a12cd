#pragma once

namespace shell {

// Describes the kit's classes for Lua (CS.PhoneKit, CS.ATTAuth). Call once before the Lua environment
// first uses them; calling again is harmless.
void registerKitClasses();

}  // namespace shell
