#pragma once

namespace shell {

// Registers the two built-in scenes: "Loader" (a main camera and the object carrying the Game component)
// and "ReLoader" (the empty interim scene of a restart).
void registerBuiltInScenes();

}  // namespace shell
