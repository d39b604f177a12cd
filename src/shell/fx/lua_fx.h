#pragma once

namespace shell {

// Registers the sound and effect types (registerFxTypes) and describes them for Lua: CS.AudioSource,
// CS.AudioListener, CS.ParticleSystem, CS.ParticleSystemRenderer, CS.Animation, CS.AudioConfig,
// CS.EffectConfig, CS.BulletConfig, CS.Effect, CS.EffectMgr, CS.AudioMgr, CS.GameSound, CS.AmbientSound and
// CS.EntityAnimationKeySound.
void registerFxClasses();

}  // namespace shell
