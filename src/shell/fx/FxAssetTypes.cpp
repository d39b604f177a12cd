/*
 * Builds sound and effect objects from JSON documents and makes their type names known to the
 * engine. registerFxTypes hands the reader functions to registries, which call them later, when a
 * document of that type is loaded. Asset readers create an object and return it, while component
 * readers fill in an object they are given and return whether its fields were accepted. Both kinds
 * go through a DocumentFields, which fetches values by key and remembers failures until ok() is
 * asked.
 */
#include "shell/fx/FxAssetTypes.h"

#include "platform/assets/AnimationDocuments.h"
#include "platform/assets/AssetTypes.h"
#include "platform/assets/AudioClip.h"
#include "platform/assets/DocumentFields.h"
#include "platform/audio/AudioComponents.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/render/ParticleSystemRenderer.h"
#include "shell/fx/AmbientSound.h"
#include "shell/fx/AudioConfig.h"
#include "shell/fx/AudioEntity.h"
#include "shell/fx/BulletConfig.h"
#include "shell/fx/Effect.h"
#include "shell/fx/EffectConfig.h"
#include "shell/fx/EntityAnimationKeySound.h"
#include "shell/fx/GameSound.h"

namespace shell {
namespace {

using engine::DocumentFields;

// The strict one of the three asset readers: a failure recorded in fields yields null, so no
// half-read AudioConfig gets out.
std::shared_ptr<engine::Object> readAudioConfig(const rapidjson::Value& document, engine::AssetLoadContext& context) {
  auto config = std::make_shared<AudioConfig>(context.defaultName());
  DocumentFields fields(document, context, AudioConfig::kTypeName);
  if (fields.get("clip")) config->clip = fields.asset<engine::AudioClip>("clip");
  fields.read("loop", config->loop);
  // The range is checked before the cast because static_cast would take other integers too: 3 is
  // stored, while 4 or -1 is reported and leaves the default volume.
  if (auto volume = fields.integer("volume")) {
    if (*volume < 0 || *volume > 3) fields.fail("volume", "a volume type from 0 (NORMAL) to 3 (END)");
    else config->volume = static_cast<AudioConfig::VolumeType>(*volume);
  }
  // Asked last, so a bad clip does not keep loop and volume from being checked in the same load.
  return fields.ok() ? config : nullptr;
}

// Returns the config whatever fields has recorded, unlike readAudioConfig; callers must cope with
// an unset prefab or audio.
std::shared_ptr<engine::Object> readEffectConfig(const rapidjson::Value& document, engine::AssetLoadContext& context) {
  auto config = std::make_shared<EffectConfig>(context.defaultName());
  DocumentFields fields(document, context, EffectConfig::kTypeName);
  // A missing or broken template is not refused here: the manager reports it for the path it serves.
  if (fields.get("prefab")) config->prefab = fields.asset<engine::GameObject>("prefab");
  if (fields.get("audio")) config->audio = fields.asset<AudioConfig>("audio");
  fields.read("scale", config->scale);
  fields.read("unscaleTime", config->unscaleTime);
  fields.read("sortingOrder", config->sortingOrder);
  return config;
}

std::shared_ptr<engine::Object> readBulletConfig(const rapidjson::Value& document, engine::AssetLoadContext& context) {
  auto config = std::make_shared<BulletConfig>(context.defaultName());
  DocumentFields fields(document, context, BulletConfig::kTypeName);
  // The pair is copied, but slot is a pointer into *config, so the assignment reaches the config
  // itself. Keys that are absent leave their slot null.
  for (auto [key, slot] : {std::pair{"fireEffectPrefab", &config->fireEffectPrefab},
                           std::pair{"flyEffectPrefab", &config->flyEffectPrefab},
                           std::pair{"hitEffectPrefab", &config->hitEffectPrefab}})
    if (fields.get(key)) *slot = fields.asset<engine::GameObject>(key);
  // A second loop is needed because the slots point to another type, and one braced list can hold
  // only one pair type.
  for (auto [key, slot] : {std::pair{"fireAudio", &config->fireAudio}, std::pair{"flyAudio", &config->flyAudio},
                           std::pair{"hitAudio", &config->hitAudio}})
    if (fields.get(key)) *slot = fields.asset<AudioConfig>(key);
  fields.read("waitHitOver", config->waitHitOver);
  return config;
}

bool readGameSound(GameSound& sound, DocumentFields& fields) {
  fields.read("soundDefine", sound.soundDefine);
  fields.read("soundDefine2", sound.soundDefine2);
  fields.read("autoPlay", sound.autoPlay);
  return fields.ok();
}

// Returns early if "sounds" is not an array; interval has already been stored by then.
bool readAmbientSound(AmbientSound& sound, DocumentFields& fields) {
  fields.read("interval", sound.interval);
  if (const auto* list = fields.get("sounds")) {
    if (!list->IsArray()) return fields.fail("sounds", "an array of audio clip references"), false;
    // References that resolve to nothing are skipped, so no null clip is added. If the second of
    // three fails, the list holds two clips and the third moves to index 1.
    for (const auto& ref : list->GetArray())
      if (auto clip = fields.context().resolveAs<engine::AudioClip>(ref)) sound.sounds.push_back(std::move(clip));
  }
  return fields.ok();
}

bool readAudioEntity(AudioEntity& entity, DocumentFields& fields) {
  if (fields.get("config")) entity.config = fields.asset<AudioConfig>("config");
  fields.read("ignorePause", entity.ignorePause);
  fields.read("playSecond", entity.playSecond);
  fields.read("autoDestroy", entity.autoDestroy);
  fields.read("autoDeactive", entity.autoDeactive);
  return fields.ok();
}

}  // namespace

// Components are registered by name, and their readers are attached separately by C++ type. A
// component with its own document fields needs both calls; Effect and EntityAnimationKeySound get
// only a name here.
void registerFxTypes() {
  engine::AssetTypes::add(AudioConfig::kTypeName, readAudioConfig);
  engine::AssetTypes::add(EffectConfig::kTypeName, readEffectConfig);
  engine::AssetTypes::add(BulletConfig::kTypeName, readBulletConfig);

  audio::registerAudioComponents();
  render::registerParticleComponents();
  engine::AnimationDocuments::registerAnimationComponent();
  engine::ComponentRegistry::registerType<Effect>("Effect");
  engine::ComponentRegistry::registerType<AudioEntity>("AudioEntity");
  engine::ComponentRegistry::registerType<GameSound>("GameSound");
  engine::ComponentRegistry::registerType<AmbientSound>("AmbientSound");
  engine::ComponentRegistry::registerType<EntityAnimationKeySound>("EntityAnimationKeySound");
  DocumentFields::addReader<GameSound>(&readGameSound);
  DocumentFields::addReader<AmbientSound>(&readAmbientSound);
  DocumentFields::addReader<AudioEntity>(&readAudioEntity);
  EntityAnimationKeySound::registerAnimationEvents();
}

}  // namespace shell
