#include "platform/audio/AudioComponents.h"

#include "platform/assets/AudioClip.h"
#include "platform/assets/ComponentFields.h"
#include "platform/assets/DocumentFields.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/ComponentRegistry.h"

namespace audio {

void registerAudioComponents() {
  engine::ComponentRegistry::registerType<AudioSource>("AudioSource");
  engine::ComponentFields::add("AudioSource", [](engine::Component& c, const rapidjson::Value& json,
                                                 engine::AssetLoadContext& context) {
    auto* typed = dynamic_cast<AudioSource*>(&c);
    if (!typed) return false;
    auto& source = *typed;
    engine::DocumentFields fields(json, context, "AudioSource");
    if (fields.get("clip")) source.setClip(fields.asset<engine::AudioClip>("clip"));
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
  });
}

}  // namespace audio
