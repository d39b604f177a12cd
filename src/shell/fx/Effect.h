#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/EnumNames.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/luavm/Function.h"

namespace audio {
class AudioSource;
}

namespace shell {

class AudioConfig;

// The component on every effect instance: plays the instance's particle systems and its sound, ends the
// effect by its play time (looping, one-shot or timed) and hands it back to EffectMgr.
class Effect : public engine::Component {
 public:
  enum class EffectEventType : int32_t { FINISHED = 0, STOPED = 1, TRIGGER_NEXT = 2, DESTROYED = 3 };
  static constexpr auto kEffectEventTypeNames = engine::enumNames<EffectEventType>({{"FINISHED", EffectEventType::FINISHED}, {"STOPED", EffectEventType::STOPED}, {"TRIGGER_NEXT", EffectEventType::TRIGGER_NEXT}, {"DESTROYED", EffectEventType::DESTROYED}});
  static constexpr float LOOP_TIME = -1.0f;
  // A one-shot effect whose particles never stop is recycled after this long.
  static constexpr double kOneShotLimitSeconds = 30.0;

  int32_t gid = 0;
  std::string resPath;
  int32_t debugid = -1;
  float playTime = 5.0f;
  float _simulateTime = 0;
  bool isOneShot = false;
  bool keepLooping = false;
  bool onlyFollowPosition = false;
  bool unscaleTime = false;
  int32_t configSortingOrder = 0;
  float scale = 1.0f;
  int32_t baseSortingOrder_ = 0;
  luavm::Function<void(Effect*, EffectEventType)> eventCallBack;
  engine::Ref<engine::GameObject> _owner;
  std::vector<engine::Ref<engine::ParticleSystem>> _shurikens;
  double _startTime = 0;
  std::shared_ptr<AudioConfig> audioConfig;
  engine::Ref<audio::AudioSource> _audioSource;
  luavm::Function<void()> postUpdate;

  void Initialize(engine::GameObject* parent, glm::vec3 position, glm::quat rotation, const engine::GameObject* templ,
                  float time, float simulate);
  void Initialize(engine::GameObject* parent, const engine::GameObject* templ, float time, float simulate);
  void SetSortOrder(const std::string& layer, int32_t order);
  void SetScale(float scale);
  void SetLinnerRender(engine::Transform* t1, engine::Transform* t2);
  // Recycles the effect (or only deactivates one the manager did not make), then raises DESTROYED.
  void Destroy();
  // Stops the playing particle systems; whether the sound is over.
  bool FinishAnim();
  bool OneShotParticleSystemFinished() const;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  friend class EffectMgr;
  void place(engine::GameObject* parent, float time, float simulate);
  bool soundAllowed() const;
  bool pooled_ = false;  // idle in its path's queue
  bool raisingDestroyed_ = false;
};

}  // namespace shell
