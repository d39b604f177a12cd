#pragma once

namespace audio {

// Registers AudioSource with the component registry and its prefab fields reader (clip, loop, volume,
// spatialBlend, playOnAwake, ignoreListenerPause, mute); idempotent.
void registerAudioComponents();

}  // namespace audio
