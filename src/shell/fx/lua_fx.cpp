/*
 * Describes the sound and effect classes to Lua. The first part holds thin adapter functions that
 * forward to the C++ objects, and registerFxClasses binds them, or class members directly, to the
 * names scripts use. Adapters exist where a binding needs one exact signature, a plain pointer in
 * place of a held reference, or angles in place of a quaternion. Several of them may share one Lua
 * name with different parameter lists, which is how overloads reach scripts. The adapters keep no
 * state of their own, so a change made by a script lands straight in the engine object or manager.
 */
#include "shell/fx/lua_fx.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/assets/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Animation.h"
#include "platform/engine/AnimationClip.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine_lua/ComponentClass.h"
#include "platform/luavm/Class.h"
#include "platform/luavm/Function.h"
#include "platform/luavm/Vectors.h"
#include "platform/render/ParticleSystemRenderer.h"
#include "shell/fx/AmbientSound.h"
#include "shell/fx/AudioConfig.h"
#include "shell/fx/AudioMgr.h"
#include "shell/fx/BulletConfig.h"
#include "shell/fx/Effect.h"
#include "shell/fx/EffectConfig.h"
#include "shell/fx/EffectMgr.h"
#include "shell/fx/EntityAnimationKeySound.h"
#include "shell/fx/FxAssetTypes.h"
#include "shell/fx/GameSound.h"

namespace shell {
namespace {

using audio::AudioSource;
using engine::ParticleSystem;
using Clip = std::shared_ptr<engine::AudioClip>;
using EffectCallback = luavm::Function<void(Effect*)>;

// ---- AudioSource ----
Clip sourceClip(const AudioSource& s) { return s.clip(); }
void setSourceClip(AudioSource& s, Clip c) { s.setClip(std::move(c)); }
bool sourceLoop(const AudioSource& s) { return s.loop(); }
void setSourceLoop(AudioSource& s, bool v) { s.setLoop(v); }
float sourceVolume(const AudioSource& s) { return s.volume(); }
void setSourceVolume(AudioSource& s, float v) { s.setVolume(v); }
float sourceBlend(const AudioSource& s) { return s.spatialBlend(); }
void setSourceBlend(AudioSource& s, float v) { s.setSpatialBlend(v); }
bool sourcePlayOnAwake(const AudioSource& s) { return s.playOnAwake(); }
void setSourcePlayOnAwake(AudioSource& s, bool v) { s.setPlayOnAwake(v); }
bool sourceIgnorePause(const AudioSource& s) { return s.ignoreListenerPause(); }
void setSourceIgnorePause(AudioSource& s, bool v) { s.setIgnoreListenerPause(v); }
bool sourceMute(const AudioSource& s) { return s.mute(); }
void setSourceMute(AudioSource& s, bool v) { s.setMute(v); }
bool sourcePlaying(const AudioSource& s) { return s.isPlaying(); }
float sourceTime(const AudioSource& s) { return s.time(); }
void setSourceTime(AudioSource& s, float t) { s.setTime(t); }
// Two functions stand behind the one Lua name PlayOneShot, because a function pointer carries no
// default arguments. This one leaves the scale to PlayOneShot itself.
void playOneShot(AudioSource& s, Clip c) { s.PlayOneShot(c); }
void playOneShotScaled(AudioSource& s, Clip c, float scale) { s.PlayOneShot(c, scale); }

// These four take no object, since pause and volume belong to the listener class as a whole; they
// are bound as static properties below.
bool listenerPause() { return audio::AudioListener::pause(); }
void setListenerPause(bool p) { audio::AudioListener::setPause(p); }
float listenerVolume() { return audio::AudioListener::volume(); }
void setListenerVolume(float v) { audio::AudioListener::setVolume(v); }

// ---- ParticleSystem: the main settings read and written flat ----
#define GS_MAIN_FIELD(type, name)                                             \
  type main_##name(const ParticleSystem& ps) { return ps.main().name; }         \
  void setMain_##name(ParticleSystem& ps, type v) {                             \
    ps.main().name = v;                                                         \
    ps.sanitize();                                                              \
  }
// Each line generates a getter main_X and a setter setMain_X. The setter calls sanitize() after
// the write, so a script may read back a different number from the one it set. A new setting needs
// a line here and a matching property line in registerFxClasses.
GS_MAIN_FIELD(float, duration)
GS_MAIN_FIELD(bool, loop)
GS_MAIN_FIELD(float, startDelay)
GS_MAIN_FIELD(float, startLifetime)
GS_MAIN_FIELD(float, startSpeed)
GS_MAIN_FIELD(float, startSize)
GS_MAIN_FIELD(float, simulationSpeed)
GS_MAIN_FIELD(bool, useUnscaledTime)
GS_MAIN_FIELD(int, maxParticles)
GS_MAIN_FIELD(bool, playOnAwake)
#undef GS_MAIN_FIELD
float rateOverTime(const ParticleSystem& ps) { return ps.emission().rateOverTime; }
// Written by hand because the rate lives in emission(), which the macro for main() does not reach.
// It follows the same rule: write first, then sanitize().
void setRateOverTime(ParticleSystem& ps, float r) {
  ps.emission().rateOverTime = r;
  ps.sanitize();
}
bool psPlaying(const ParticleSystem& ps) { return ps.isPlaying(); }
bool psPaused(const ParticleSystem& ps) { return ps.isPaused(); }
bool psStopped(const ParticleSystem& ps) { return ps.isStopped(); }
bool psEmitting(const ParticleSystem& ps) { return ps.isEmitting(); }
int psCount(const ParticleSystem& ps) { return ps.particleCount(); }
float psTime(const ParticleSystem& ps) { return ps.time(); }
// The plain and the "With" forms exist so that scripts can leave out the children flag; the choice
// is then made by the ParticleSystem method.
void psPlay(ParticleSystem& ps) { ps.Play(); }
void psPlayWith(ParticleSystem& ps, bool children) { ps.Play(children); }
void psStop(ParticleSystem& ps) { ps.Stop(); }
void psStopWith(ParticleSystem& ps, bool children) { ps.Stop(children); }
// The behavior arrives as a plain number. 0 also clears the living particles, and every other
// value, such as 1 or 7, only stops emission. Comparing instead of casting means an odd number
// cannot become an invalid enum value.
void psStopHow(ParticleSystem& ps, bool children, int behavior) {
  ps.Stop(children, behavior == 0 ? ParticleSystem::StopBehavior::StopEmittingAndClear
                                  : ParticleSystem::StopBehavior::StopEmitting);
}
void psPause(ParticleSystem& ps) { ps.Pause(); }
void psClear(ParticleSystem& ps) { ps.Clear(); }
bool psAlive(const ParticleSystem& ps) { return ps.IsAlive(); }
bool psAliveWith(const ParticleSystem& ps, bool children) { return ps.IsAlive(children); }
void psSimulate(ParticleSystem& ps, float t) { ps.Simulate(t); }
// Scripts give either the time alone, which reaches psSimulate, or all four arguments, which reach
// this one; no form with two or three is bound.
void psSimulateFull(ParticleSystem& ps, float t, bool children, bool restart, bool fixedStep) {
  ps.Simulate(t, children, restart, fixedStep);
}

const std::string& rendererLayer(const render::ParticleSystemRenderer& r) { return r.sortingLayerName(); }
void setRendererLayer(render::ParticleSystemRenderer& r, const std::string& n) { r.setSortingLayerName(n); }
int rendererOrder(const render::ParticleSystemRenderer& r) { return r.sortingOrder(); }
void setRendererOrder(render::ParticleSystemRenderer& r, int o) { r.setSortingOrder(o); }

bool animationPlay(engine::Animation& a) { return a.Play(); }
bool animationPlaying(const engine::Animation& a) { return a.isPlaying(); }
float animationTime(const engine::Animation& a) { return a.time(); }

// ---- Effect and EffectMgr ----
glm::quat euler(const glm::vec3& degrees) { return glm::quat(glm::radians(degrees)); }

// Scripts give the rotation as angles in degrees, while glm builds a quaternion from radians, so
// euler() converts first. For example (0, 180, 0) becomes (0, pi, 0) and then a half turn about y,
// with w near 0 and y near 1. Passing degrees straight through would give a wrong rotation without
// any error.
void effectInitializeAt(Effect& e, engine::GameObject* parent, const glm::vec3& position, const glm::vec3& rotation,
                        engine::GameObject* templ, float time, float simulate) {
  e.Initialize(parent, position, euler(rotation), templ, time, simulate);
}
// The short form passes no position or rotation, leaving the placement to Effect::Initialize.
void effectInitialize(Effect& e, engine::GameObject* parent, engine::GameObject* templ, float time, float simulate) {
  e.Initialize(parent, templ, time, simulate);
}

// Adapts an optional Lua function to the callback type of EffectMgr. A missing argument becomes an
// empty callback, not a wrapper that does nothing, so the manager can tell that none was given.
// The wrapper owns the Lua function, which therefore lasts as long as the wrapper does. The inner
// test is still needed, because an optional that is present can hold an empty function.
EffectMgr::GenerateCallback toHost(std::optional<EffectCallback> callback) {
  if (!callback) return {};
  return [callback = std::move(*callback)](Effect* e) {
    if (callback) callback(e);
  };
}
// Returns nothing to the script; the Effect is passed to the callback instead. The rotation is in
// degrees, as in effectInitializeAt.
void generateAt(engine::GameObject* parent, const glm::vec3& position, const glm::vec3& rotation, const std::string& path, float time,
                float simulate, std::optional<EffectCallback> callback) {
  EffectMgr::Generate(parent, position, euler(rotation), path, time, simulate, toHost(std::move(callback)));
}
// Shares the Lua name Generate with generateAt. The second argument differs: a path here, a
// position there.
void generateUnder(engine::GameObject* parent, const std::string& path, float time, float simulate,
                   std::optional<EffectCallback> callback) {
  EffectMgr::Generate(parent, path, time, simulate, toHost(std::move(callback)));
}
// Bound as a property but run as a function, so each read of EffectMgr.Instance asks shared()
// again.
std::shared_ptr<EffectMgr> effectMgr() { return EffectMgr::shared(); }
engine::GameObject* effectContainer(const EffectMgr& m) { return m.objectContainer.get(); }
// Scripts deal in plain object pointers while the manager stores a reference, so this pair
// converts in both directions.
void setEffectContainer(EffectMgr& m, engine::GameObject* go) { m.objectContainer = engine::refOf(go); }
// Unlike toHost, this always passes a wrapper, and the test for a usable callback happens when the
// result arrives. Without a callback the preload still runs and its result is dropped.
void preload(EffectMgr& m, std::vector<std::string> paths, std::optional<luavm::Function<void(bool)>> callback) {
  m.PreloadEffectPrefabs(std::move(paths), [callback](bool ok) {
    if (callback && *callback) (*callback)(ok);
  });
}

// ---- AudioMgr ----
std::shared_ptr<AudioMgr> audioMgr() { return AudioMgr::shared(); }
engine::GameObject* audioContainer(const AudioMgr& m) { return m.objectContainer.get(); }
void setAudioContainer(AudioMgr& m, engine::GameObject* go) { m.objectContainer = engine::refOf(go); }
// AudioMgr::Play is overloaded on a define name and a number. Separate function names give each
// overload an address that can be used as a template argument.
void playDefine(const std::string& define) { AudioMgr::Play(define); }
void playId(int32_t id) { AudioMgr::Play(id); }
void playDefineWith(const std::string& define, std::optional<luavm::Function<void(int32_t)>>) { AudioMgr::Play(define); }
void playIdWith(int32_t id, std::optional<luavm::Function<void(int32_t)>>) { AudioMgr::Play(id); }
void clearAudio(AudioMgr& m) { m.Clear(); }

// The accessors for the three config types are getters only. They are bound without setters, so
// scripts cannot assign to these fields through them.
std::shared_ptr<engine::AudioClip> configClip(const AudioConfig& c) { return c.clip; }
bool configLoop(const AudioConfig& c) { return c.loop; }
AudioConfig::VolumeType configVolume(const AudioConfig& c) { return c.volume; }

// Gives out a plain pointer, so the config's own reference is what counts for ownership. The
// result is null when no prefab was set.
engine::GameObject* effectPrefab(const EffectConfig& c) { return c.prefab.get(); }
std::shared_ptr<AudioConfig> effectAudio(const EffectConfig& c) { return c.audio; }
float effectScale(const EffectConfig& c) { return c.scale; }
bool effectUnscaled(const EffectConfig& c) { return c.unscaleTime; }
int32_t effectOrder(const EffectConfig& c) { return c.sortingOrder; }

// The field is a template argument, so one body yields a distinct function per field, each with
// its own address to bind. bulletPrefab<&BulletConfig::hitEffectPrefab> reads b.hitEffectPrefab,
// for instance.
template <std::shared_ptr<engine::GameObject> BulletConfig::*Field>
engine::GameObject* bulletPrefab(const BulletConfig& b) {
  return (b.*Field).get();
}
// The same device for the sounds, but it returns the shared pointer, so the receiver shares
// ownership of the AudioConfig.
template <std::shared_ptr<AudioConfig> BulletConfig::*Field>
std::shared_ptr<AudioConfig> bulletAudio(const BulletConfig& b) {
  return b.*Field;
}
bool bulletWait(const BulletConfig& b) { return b.waitHitOver; }

// The source is a static member, so setting it from a script changes it for every
// EntityAnimationKeySound at once.
AudioSource* keySource() { return EntityAnimationKeySound::audioSource.get(); }
void setKeySource(AudioSource* s) { EntityAnimationKeySound::audioSource = engine::refOf(s); }

}  // namespace

// The engine-side registration runs first, so the component types are known there before they are
// described to Lua. It may be repeated without harm, so an earlier call elsewhere does not matter.
void registerFxClasses() {
  registerFxTypes();
  using engine::Component;
  using engine::Object;

  // A property with one function has no setter, as isPlaying shows; those with two can be written
  // as well.
  enginelua::component<AudioSource>()
      .property<&sourceClip, &setSourceClip>("clip")
      .property<&sourceLoop, &setSourceLoop>("loop")
      .property<&sourceVolume, &setSourceVolume>("volume")
      .property<&sourceBlend, &setSourceBlend>("spatialBlend")
      .property<&sourcePlayOnAwake, &setSourcePlayOnAwake>("playOnAwake")
      .property<&sourceIgnorePause, &setSourceIgnorePause>("ignoreListenerPause")
      .property<&sourceMute, &setSourceMute>("mute")
      .property<&sourcePlaying>("isPlaying")
      .property<&sourceTime, &setSourceTime>("time")
      .method<&AudioSource::Play>("Play")
      .method<&AudioSource::Stop>("Stop")
      .method<&AudioSource::Pause>("Pause")
      .method<&AudioSource::UnPause>("UnPause")
      .method<&playOneShot>("PlayOneShot")
      .method<&playOneShotScaled>("PlayOneShot");
  // Has static properties only, matching the accessors above that take no object.
  luavm::Class<audio::AudioListener>("AudioListener")
      .staticProperty<&listenerPause, &setListenerPause>("pause")
      .staticProperty<&listenerVolume, &setListenerVolume>("volume");

  // Stop is bound three times, taking no argument, the children flag, or the flag and a behavior
  // number. Stop(true, 0) therefore reaches psStopHow and clears the particles. The playing,
  // paused, stopped and emitting states are getters only; scripts change them through the methods.
  enginelua::component<ParticleSystem>()
      .property<&main_duration, &setMain_duration>("duration")
      .property<&main_loop, &setMain_loop>("loop")
      .property<&main_startDelay, &setMain_startDelay>("startDelay")
      .property<&main_startLifetime, &setMain_startLifetime>("startLifetime")
      .property<&main_startSpeed, &setMain_startSpeed>("startSpeed")
      .property<&main_startSize, &setMain_startSize>("startSize")
      .property<&main_simulationSpeed, &setMain_simulationSpeed>("simulationSpeed")
      .property<&main_useUnscaledTime, &setMain_useUnscaledTime>("useUnscaledTime")
      .property<&main_maxParticles, &setMain_maxParticles>("maxParticles")
      .property<&main_playOnAwake, &setMain_playOnAwake>("playOnAwake")
      .property<&rateOverTime, &setRateOverTime>("rateOverTime")
      .property<&psPlaying>("isPlaying")
      .property<&psPaused>("isPaused")
      .property<&psStopped>("isStopped")
      .property<&psEmitting>("isEmitting")
      .property<&psCount>("particleCount")
      .property<&psTime>("time")
      .method<&psPlay>("Play")
      .method<&psPlayWith>("Play")
      .method<&psStop>("Stop")
      .method<&psStopWith>("Stop")
      .method<&psStopHow>("Stop")
      .method<&psPause>("Pause")
      .method<&psClear>("Clear")
      .method<&psAlive>("IsAlive")
      .method<&psAliveWith>("IsAlive")
      .method<&psSimulate>("Simulate")
      .method<&psSimulateFull>("Simulate")
      .enumeration("StopBehavior", ParticleSystem::kStopBehaviorNames);
  enginelua::component<render::ParticleSystemRenderer>()
      .property<&rendererLayer, &setRendererLayer>("sortingLayerName")
      .property<&rendererOrder, &setRendererOrder>("sortingOrder");
  // Names Object as its base and is described with luavm::Class, since a clip is an asset and not
  // a component.
  luavm::Class<engine::AnimationClip>("AnimationClip")
      .base<Object>()
      .property<&engine::AnimationClip::length>("length")
      .property<&engine::AnimationClip::loop>("loop");
  // Stop and speed are bound straight from the class, while the rest goes through adapters.
  enginelua::component<engine::Animation>()
      .method<&animationPlay>("Play")
      .method<&engine::Animation::Stop>("Stop")
      .property<&animationPlaying>("isPlaying")
      .property<&animationTime>("time")
      .property<&engine::Animation::speed>("speed");

  // The enumeration is published beside the property, so scripts can compare volume with names
  // instead of bare numbers.
  luavm::Class<AudioConfig>("AudioConfig")
      .base<Object>()
      .property<&configClip>("clip")
      .property<&configLoop>("loop")
      .property<&configVolume>("volume")
      .enumeration("VolumeType", AudioConfig::kVolumeTypeNames);
  luavm::Class<EffectConfig>("EffectConfig")
      .base<Object>()
      .property<&effectPrefab>("prefab")
      .property<&effectAudio>("audio")
      .property<&effectScale>("scale")
      .property<&effectUnscaled>("unscaleTime")
      .property<&effectOrder>("sortingOrder");
  // Every prefab and sound property here is an instance of one of the two templates above. A new
  // field of either type needs only another line.
  luavm::Class<BulletConfig>("BulletConfig")
      .base<Object>()
      .property<&bulletPrefab<&BulletConfig::fireEffectPrefab>>("fireEffectPrefab")
      .property<&bulletPrefab<&BulletConfig::flyEffectPrefab>>("flyEffectPrefab")
      .property<&bulletPrefab<&BulletConfig::hitEffectPrefab>>("hitEffectPrefab")
      .property<&bulletAudio<&BulletConfig::fireAudio>>("fireAudio")
      .property<&bulletAudio<&BulletConfig::flyAudio>>("flyAudio")
      .property<&bulletAudio<&BulletConfig::hitAudio>>("hitAudio")
      .property<&bulletWait>("waitHitOver");

  // The short Initialize takes parent, template, time and simulate; the long one adds position and
  // rotation after the parent. The cast on Destroy picks the overload without arguments, as the
  // bare name would not say which one is meant. LOOP_TIME is published so that scripts can pass
  // the same value the C++ code uses.
  enginelua::component<Effect>()
      .method<&Effect::SetSortOrder>("SetSortOrder")
      .method<&effectInitializeAt>("Initialize")
      .method<&effectInitialize>("Initialize")
      .method<&Effect::SetScale>("SetScale")
      .method<static_cast<void (Effect::*)()>(&Effect::Destroy)>("Destroy")
      .method<&Effect::FinishAnim>("FinishAnim")
      .method<&Effect::SetLinnerRender>("SetLinnerRender")
      .property<&Effect::gid>("gid")
      .property<&Effect::resPath>("resPath")
      .property<&Effect::debugid>("debugid")
      .property<&Effect::playTime>("playTime")
      .property<&Effect::isOneShot>("isOneShot")
      .property<&Effect::keepLooping>("keepLooping")
      .property<&Effect::onlyFollowPosition>("onlyFollowPosition")
      .property<&Effect::unscaleTime>("unscaleTime")
      .property<&Effect::configSortingOrder>("configSortingOrder")
      .property<&Effect::scale>("scale")
      .property<&Effect::eventCallBack>("eventCallBack")
      .property<&Effect::audioConfig>("audioConfig")
      .property<&Effect::postUpdate>("postUpdate")
      .constant("LOOP_TIME", Effect::LOOP_TIME)
      .enumeration("EffectEventType", Effect::kEffectEventTypeNames);

  // Entries bound with method work on an instance, which scripts get from EffectMgr.Instance.
  // Those bound with function take no manager and are called on the class itself. Moving an entry
  // from one kind to the other changes how scripts must call it.
  luavm::Class<EffectMgr>("EffectMgr")
      .staticProperty<&effectMgr>("Instance")
      .property<&effectContainer, &setEffectContainer>("objectContainer")
      .method<&EffectMgr::InitialCacheStrategy>("InitialCacheStrategy")
      .method<&preload>("PreloadEffectPrefabs")
      .function<&generateAt>("Generate")
      .function<&generateUnder>("Generate")
      .function<&EffectMgr::Destroy>("Destroy")
      .function<&EffectMgr::GetEffect>("GetEffect")
      .method<&EffectMgr::SetMaxEffectCount>("SetMaxEffectCount")
      .method<&EffectMgr::ClearAllEffect>("ClearAllEffect")
      .method<&EffectMgr::ClearCache>("ClearCache")
      .method<&EffectMgr::ClearQueueInCache>("ClearQueueInCache");

  // Only Clear and objectContainer need the instance; the other calls go to the class. The four
  // Play entries cover a define name or a number, each with or without a second argument.
  luavm::Class<AudioMgr>("AudioMgr")
      .staticProperty<&audioMgr>("Instance")
      .property<&audioContainer, &setAudioContainer>("objectContainer")
      .function<&AudioMgr::RegisterConfig>("RegisterConfig")
      .function<&playDefine>("Play")
      .function<&playId>("Play")
      .function<&playDefineWith>("Play")
      .function<&playIdWith>("Play")
      .function<&AudioMgr::QuickPlay>("QuickPlay")
      .function<&AudioMgr::Stop>("Stop")
      .function<&AudioMgr::SetVolumeLevel>("SetVolumeLevel")
      .function<&AudioMgr::GetVolumeLevel>("GetVolumeLevel")
      .function<&AudioMgr::Mute>("Mute")
      .method<&clearAudio>("Clear");

  // mute is static, so a script that sets it on the class affects all GameSound components. The
  // Play hook is not bound and stays under C++ control.
  enginelua::component<GameSound>()
      .property<&GameSound::soundDefine>("soundDefine")
      .property<&GameSound::soundDefine2>("soundDefine2")
      .property<&GameSound::autoPlay>("autoPlay")
      .staticProperty<&GameSound::mute>("mute")
      .method<&GameSound::PlaySound>("PlaySound")
      .method<&GameSound::SwitchPlaySound>("SwitchPlaySound");
  enginelua::component<AmbientSound>()
      .property<&AmbientSound::sounds>("sounds")
      .property<&AmbientSound::interval>("interval");
  // sceneHided is bound directly, but audioSource needs the accessor pair because the class holds
  // a reference and scripts pass a plain pointer.
  enginelua::component<EntityAnimationKeySound>()
      .staticProperty<&EntityAnimationKeySound::sceneHided>("sceneHided")
      .staticProperty<&keySource, &setKeySource>("audioSource")
      .method<&EntityAnimationKeySound::RandomPlayAudios>("RandomPlayAudios")
      .method<&EntityAnimationKeySound::PlayAudio>("PlayAudio");
}

}  // namespace shell
