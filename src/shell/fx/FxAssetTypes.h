#pragma once

namespace shell {

// Registers the AudioConfig, EffectConfig and BulletConfig document types (docs/asset-format.md) and the
// components that prefabs and scenes name for sound and effects; idempotent.
void registerFxTypes();

}  // namespace shell
