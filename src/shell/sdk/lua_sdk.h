#pragma once

namespace shell {

// Describes the SDK facade, its wrappers and their codes for Lua (CS.GameSDK, CS.QuickSDKAPI, CS.AdsType,
// ...). Call once before the Lua environment first uses them; calling again is harmless.
void registerSdkClasses();

}  // namespace shell
