/*
 * Makes AudioSource known to the component registry and supplies the reader that fills one from
 * document fields.
 */
#include "platform/audio/AudioComponents.h"

#include "platform/assets/AudioClip.h"
#include "platform/assets/DocumentFields.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/ComponentRegistry.h"

namespace audio {
namespace {

bool readAudioSource(AudioSource& source, engine::DocumentFields& fields) {
  if (fields.get("clip")) source.setClip(fields.asset<engine::AudioClip>("clip"));
  // The locals start from the source's current values, so whatever read leaves alone is written
  // back unchanged. Going through the setters keeps their checks: a volume of 1.5 ends up as 1,
  // and a non-finite one leaves the old volume in place.
  bool loop = source.loop(), playOnAwake = source.playOnAwake(), ignorePause = source.ignoreListenerPause();
  bool mute = source.mute();
  float volume = source.volume(), blend = source.spatialBlend();
  fields.read("loop", loop);
  fields.read("playOnAwake", playOnAwake);
  fields.read("ignoreListenerPause", ignorePause);
  fields.read("mute", mute);
  fields.read("volume", volume);
  fields.read("spatialBlend", blend);
  source.setLoop(loop);
  source.setPlayOnAwake(playOnAwake);
  source.setIgnoreListenerPause(ignorePause);
  source.setMute(mute);
  source.setVolume(volume);
  source.setSpatialBlend(blend);
  return fields.ok();
}

}  // namespace

void registerAudioComponents() {
  engine::ComponentRegistry::registerType<AudioSource>("AudioSource");
  engine::DocumentFields::addReader<AudioSource>(&readAudioSource);
}

}  // namespace audio
