/*
 * Runs one effect instance from placement to recycling. Awake gathers the particle systems, and
 * Start builds the sound source from the configuration. Initialize places the instance and picks
 * its way of ending from the play time, which Update then checks each frame. When the end comes,
 * Destroy hands the instance to EffectMgr under its resPath, and a later activation restarts
 * particles, sound and clock through OnEnable.
 */
#include "shell/fx/Effect.h"

#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/render/ParticleSystemRenderer.h"
#include "shell/fx/AudioConfig.h"
#include "shell/fx/AudioMgr.h"
#include "shell/fx/EffectMgr.h"
#include "shell/fx/EntityAnimationKeySound.h"
#include "shell/fx/GameSound.h"

namespace shell {
namespace {

// Fast-forwards shorter than this are not worth simulating.
constexpr float kMinSimulate = 0.01f;

// Depth first. An inactive child is skipped with everything below it, while the starting object is
// taken without that test.
void collect(engine::GameObject* object, std::vector<engine::Ref<engine::ParticleSystem>>& out) {
  for (auto* ps : object->GetComponents<engine::ParticleSystem>()) out.push_back(engine::refOf(ps));
  for (int i = 0; i < object->transform()->childCount(); ++i) {
    engine::GameObject* child = object->transform()->GetChild(i)->gameObject();
    if (child->activeInHierarchy()) collect(child, out);
  }
}

}  // namespace

void Effect::Awake() {
  _shurikens.clear();
  collect(gameObject(), _shurikens);
}

bool Effect::soundAllowed() const { return !GameSound::mute && !EntityAnimationKeySound::sceneHided; }

// Serves reuse as well: a recycled instance is switched on again and restarts here. On the first
// activation _audioSource is still null, because Start creates it, so the first sound begins in
// Start and later ones here.
void Effect::OnEnable() {
  for (auto& ps : _shurikens)
    if (ps) ps->Play(false);
  _startTime = engine::Time::time();
  if (_audioSource && soundAllowed()) _audioSource->Play();
}

void Effect::Start() {
  _startTime = engine::Time::time();
  if (audioConfig) {
    if (!_audioSource) {
      auto* source = gameObject()->AddComponent<audio::AudioSource>();
      source->setPlayOnAwake(false);
      source->setSpatialBlend(0);
      source->setClip(audioConfig->clip);
      source->setLoop(audioConfig->loop);
      // The configured volume is used as an index into AudioMgr's levels, and the level is read
      // once, when the source is made.
      source->setVolume(AudioMgr::GetVolumeLevel(static_cast<int32_t>(audioConfig->volume)));
      _audioSource = engine::refOf(source);
    }
    if (soundAllowed()) _audioSource->Play();
  }
  if (unscaleTime)
    for (auto& ps : _shurikens)
      if (ps) ps->main().useUnscaledTime = true;
}

void Effect::Update() {
  const double elapsed = engine::Time::time() - _startTime;
  if (isOneShot) {
    if (OneShotParticleSystemFinished()) {
      if (FinishAnim()) return Destroy();
    } else if (elapsed >= kOneShotLimitSeconds) {
      // The time limit waits for neither particles nor sound. Returning at once keeps postUpdate
      // from running on an instance that has just been recycled.
      return Destroy();
    }
  } else if (elapsed - _simulateTime > playTime && !keepLooping) {
    if (FinishAnim()) return Destroy();
  }
  if (postUpdate) postUpdate();
}

void Effect::OnDestroy() {
  if (gid > 0) EffectMgr::Instance().DestroyEffect(this, true);
}

bool Effect::OneShotParticleSystemFinished() const {
  for (const auto& ps : _shurikens)
    if (ps && (ps->isPlaying() || ps->particleCount() > 0)) return false;
  // Without particle systems this is true at once, so a one-shot effect then lasts only as long as
  // its sound.
  return true;
}

bool Effect::FinishAnim() {
  for (auto& ps : _shurikens)
    if (ps && ps->isPlaying()) ps->Stop(false);
  return !_audioSource || !_audioSource->isPlaying();
}

void Effect::Destroy() {
  if (pooled_) return;  // idle already: nothing to recycle, nobody to tell
  // Recycling destroys the object when its cache entry is gone, and the callback may destroy it
  // too, so the Ref is tested after each of them before members are touched.
  auto self = engine::refOf(this);
  if (resPath.empty()) {
    gameObject()->SetActive(false);
  } else {
    EffectMgr::Instance().DestroyEffect(this, false);
  }
  // A callback that destroys the effect again is told once, not for ever.
  if (!self || !eventCallBack || raisingDestroyed_) return;
  raisingDestroyed_ = true;
  eventCallBack(this, EffectEventType::DESTROYED);
  if (self) raisingDestroyed_ = false;
}

void Effect::place(engine::GameObject* parent, float time, float simulate) {
  // With NaN the comparisons below and the one in Update would all be false: neither looping nor
  // one-shot, and a play time that never runs out.
  if (!std::isfinite(time)) {
    engine::Debug::LogError("[Effect.Initialize] {0}: the play time {1} is not a number; it plays once", resPath, time);
    time = 0;
  }
  if (!std::isfinite(simulate)) simulate = 0;
  // A time of -1 loops, 0 plays once and 5 makes a timed effect.
  keepLooping = time < 0;
  playTime = time;
  _simulateTime = simulate;
  isOneShot = time == 0;
  postUpdate = {};
  (void)parent;
}

void Effect::Initialize(engine::GameObject* parent, glm::vec3 position, glm::quat rotation,
                        const engine::GameObject* templ, float time, float simulate) {
  place(parent, time, simulate);
  transform()->SetParent(parent ? parent->transform() : nullptr, true);
  transform()->setPosition(position);
  transform()->setRotation(rotation);
  // Computed from the template and not from the current scale, so reuse does not compound it: a
  // template scale of 2 with a scale of 1.5 gives 3 each time.
  if (templ) transform()->setLocalScale(templ->transform()->localScale() * scale);
  if (_simulateTime > kMinSimulate)
    for (auto& ps : _shurikens)
      if (ps) {
        ps->Simulate(_simulateTime, false, false, false);
        ps->Play(false);
      }
  _owner = engine::refOf(parent);
}

void Effect::Initialize(engine::GameObject* parent, const engine::GameObject* templ, float time, float simulate) {
  place(parent, time, simulate);
  if (templ) {
    transform()->setLocalPosition(templ->transform()->localPosition());
    transform()->setLocalRotation(templ->transform()->localRotation());
    transform()->setLocalScale(templ->transform()->localScale() * scale);
  }
  // The local pose is written before this, so the template's offset becomes the offset from the
  // parent.
  if (parent) transform()->SetParent(parent->transform(), false);
  if (_simulateTime > kMinSimulate)
    for (auto& ps : _shurikens)
      if (ps) ps->Simulate(_simulateTime, false, false, false);
  _owner = engine::refOf(parent);
}

void Effect::SetSortOrder(const std::string& layer, int32_t order) {
  for (auto& ps : _shurikens) {
    if (!ps) continue;
    if (auto* renderer = ps->GetComponent<render::ParticleSystemRenderer>()) {
      renderer->setSortingLayerName(layer);
      // With order 10 and configSortingOrder 5 the renderer gets 15, while baseSortingOrder_ keeps
      // the 10 without the configured part.
      renderer->setSortingOrder(order + configSortingOrder);
    }
  }
  baseSortingOrder_ = order;
}

void Effect::SetScale(float s) { transform()->setLocalScale(glm::vec3(s, s, s)); }

void Effect::SetLinnerRender(engine::Transform*, engine::Transform*) {}

}  // namespace shell
