/*
 * Finds registered sounds by id or define and turns each play into an object with an AudioEntity.
 * RegisterConfig files one AudioProp under both keys. Play either wakes the entity kept in that
 * prop or starts a task that loads the AudioConfig asset and builds a new object. Instance creates
 * the manager on first use and hooks GameSound::Play, so sounds can be played by define through
 * that hook.
 */
#include "shell/fx/AudioMgr.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Task.h"
#include "shell/assets/XLoader.h"
#include "shell/core/CoroutineHelper.h"
#include "shell/fx/AudioConfig.h"
#include "shell/fx/AudioEntity.h"
#include "shell/fx/GameSound.h"

namespace shell {
namespace {

std::shared_ptr<AudioMgr>& instance() {
  static std::shared_ptr<AudioMgr> mgr;
  return mgr;
}

}  // namespace

const std::shared_ptr<AudioMgr>& AudioMgr::shared() {
  Instance();
  return instance();
}

AudioMgr& AudioMgr::Instance() {
  if (!instance()) {
    instance() = std::make_shared<AudioMgr>();
    // The volume levels and the highest id are static and not part of the object, so a new manager
    // has to set them back itself.
    volumeLevel.fill(1.0f);
    _maxId = 0;
    GameSound::Play = [](const std::string& define) { AudioMgr::Play(define); };
  }
  return *instance();
}

void AudioMgr::reset() {
  // This resets the shared pointer; a copy obtained through shared() keeps the old manager alive.
  instance().reset();
  GameSound::Play = nullptr;
  volumeLevel.fill(1.0f);
  _maxId = 0;
}

void AudioMgr::RegisterConfig(int32_t id, const std::string& define, const std::string& resPath, bool cache,
                              bool ignorePause) {
  AudioMgr& mgr = Instance();
  // Both maps point to the same prop, so an entity kept after a play by id is also found by a play
  // by define.
  auto prop = std::make_shared<AudioProp>(AudioProp{define, id, resPath, cache, ignorePause, {}});
  // Keeps the highest id seen, so that QuickPlay can take the next one: after ids 3 and 7 it uses
  // 8.
  _maxId = std::max(_maxId, id);
  // emplace leaves an existing entry alone and returns false, so a duplicate id throws instead of
  // replacing the first sound.
  if (!mgr._idMap.emplace(id, prop).second)
    throw std::invalid_argument("[AudioMgr.RegisterConfig] the id " + std::to_string(id) + " is registered already");
  if (!mgr._defineMap.emplace(define, prop).second)
    throw std::invalid_argument("[AudioMgr.RegisterConfig] the define " + define + " is registered already");
}

void AudioMgr::Play(const std::string& define, PlayCallback callback) {
  AudioMgr& mgr = Instance();
  auto it = mgr._defineMap.find(define);
  if (it == mgr._defineMap.end()) {
    engine::Debug::LogError("[AudioManager.Play]: Can't find define({0}) audio config!", define);
    return;
  }
  Play(it->second, std::move(callback));
}

void AudioMgr::Play(int32_t id, PlayCallback callback) {
  AudioMgr& mgr = Instance();
  auto it = mgr._idMap.find(id);
  if (it == mgr._idMap.end()) {
    engine::Debug::LogError("[AudioManager.Play]: Can't find id({0}) audio config!", id);
    return;
  }
  Play(it->second, std::move(callback));
}

void AudioMgr::Play(const std::shared_ptr<AudioProp>& config, PlayCallback callback) {
  if (!config) return;
  if (AudioEntity* kept = config->audio.get(); kept && kept->audioSource) {
    if (!kept->audioSource->isPlaying()) {
      // Waking the object runs AudioEntity::OnEnable, which plays from the start, so neither a
      // load nor a new object is needed.
      kept->gameObject()->SetActive(true);
      return;
    }
    kept->autoDestroy = true;  // it ends by itself; the next play creates the kept one
  }
  PlayAudio(config, std::move(callback));
}

namespace {

void createEntity(const std::shared_ptr<AudioMgr::AudioProp>& config, std::shared_ptr<engine::Object> asset) {
  // The cast gives null for a missing asset and for one of another type, so both end in the same
  // log line.
  auto audioConfig = std::dynamic_pointer_cast<AudioConfig>(asset);
  if (!audioConfig) {
    engine::Debug::LogError("[AudioManager.PlayAudio]: {0} Can't Load!", config->res);
    return;
  }
  AudioMgr& mgr = AudioMgr::Instance();
  auto* object = engine::GameObject::Create(audioConfig->name());
  if (mgr.objectContainer) object->transform()->SetParent(mgr.objectContainer->transform(), false);
  object->SetActive(true);
  auto* entity = object->AddComponent<AudioEntity>();
  if (!entity) {
    engine::Debug::LogError("[AudioManager.PlayAudio]: {0} Missing XAuido Component!", config->res);
    return;
  }
  // AudioEntity::Start reads config and ignorePause once, so both must be set before it runs.
  entity->config = audioConfig;
  entity->ignorePause = config->ignorePause;
  // A cached entity is remembered in the prop and goes inactive after playing, ready for the next
  // play; an uncached one destroys itself.
  if (config->cache) {
    entity->autoDestroy = false;
    config->audio = engine::refOf(entity);
  } else {
    entity->autoDestroy = true;
  }
  entity->id = config->id;
}

// The loader does not call back for a path that no bundle covers: that is a sound that cannot load too.
engine::Task loadAndCreate(std::shared_ptr<AudioMgr::AudioProp> config) {
  // Shared between the callback and this task, so the flag stays valid whichever of them ends
  // last. The config is taken by value for the same reason: it must survive the wait.
  auto answered = std::make_shared<bool>(false);
  auto load = XLoader::LoadAsync(config->res, "Object", [config, answered](std::shared_ptr<engine::Object> asset) {
    *answered = true;
    createEntity(config, std::move(asset));
  });
  co_await load;
  // Passing null reuses the failure path of createEntity, which logs the resource path.
  if (!*answered) createEntity(config, nullptr);
}

}  // namespace

void AudioMgr::PlayAudio(const std::shared_ptr<AudioProp>& config, PlayCallback callback) {
  (void)callback;  // accepted, never called
  // The shared runner survives scene loads, so a load in progress is not tied to the scene that
  // asked for it.
  CoroutineHelper::Run(loadAndCreate(config));
}

void AudioMgr::QuickPlay(const std::string& resPath, bool cache) {
  AudioMgr& mgr = Instance();
  // The path doubles as the define, so only the first call registers it; the cache choice of later
  // calls for the same path has no effect.
  if (!mgr._defineMap.contains(resPath)) RegisterConfig(_maxId + 1, resPath, resPath, cache, true);
  Play(resPath);
}

void AudioMgr::Stop(int32_t id) {
  AudioMgr& mgr = Instance();
  // Sounds are found only as children of the container, so without one there is nothing to search.
  if (!mgr.objectContainer) return;
  engine::Transform* container = mgr.objectContainer->transform();
  for (int i = 0; i < container->childCount(); ++i) {
    engine::GameObject* child = container->GetChild(i)->gameObject();
    if (!child->activeSelf()) continue;
    auto* entity = child->GetComponent<AudioEntity>();
    // Only the source is stopped here. For a sound that does not loop, the entity's next Update
    // sees the silence and disposes of the object.
    if (entity && entity->id == id && entity->audioSource) entity->audioSource->Stop();
  }
}

void AudioMgr::SetVolumeLevel(int32_t index, float volume) {
  Instance();
  if (index < 0) throw std::out_of_range("[AudioMgr.SetVolumeLevel] index " + std::to_string(index) + " is negative");
  // Must come before the clamp, which would let NaN through. Infinity is refused too instead of
  // becoming 1.
  if (!std::isfinite(volume)) {
    engine::Debug::LogError("[AudioMgr.SetVolumeLevel] volume {0} for level {1} is not a number", volume, index);
    return;
  }
  // Only levels 0 to 2 are stored, and a volume of 1.5 is kept as 1. Higher indexes,
  // VolumeType::END among them, are ignored here and read back as 1.
  if (index < 3) volumeLevel[static_cast<size_t>(index)] = std::clamp(volume, 0.0f, 1.0f);
}

float AudioMgr::GetVolumeLevel(int32_t index) {
  Instance();
  if (index < 0) throw std::out_of_range("[AudioMgr.GetVolumeLevel] index " + std::to_string(index) + " is negative");
  return index < 3 ? volumeLevel[static_cast<size_t>(index)] : 1.0f;
}

void AudioMgr::Mute(bool mute) {
  Instance();
  // AudioEntity reads this flag when a play starts; setting it does not itself stop a sound that
  // is already playing.
  GameSound::mute = mute;
}

// Forgets the registrations but keeps _maxId, so ids given out by QuickPlay go on rising. Objects
// already created are left alone.
void AudioMgr::Clear() {
  _idMap.clear();
  _defineMap.clear();
}

}  // namespace shell
