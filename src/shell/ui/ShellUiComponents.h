#pragma once

namespace shell {

// Registers the shell's UI components (the relays, GuideHitzoneLayerCast, FPSDisplayer) by name, and the
// fields screens may give them in asset documents, so prefabs, scenes and Lua can name them. Idempotent.
void registerShellUiComponents();

}  // namespace shell
