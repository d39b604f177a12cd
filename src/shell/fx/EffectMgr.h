#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Task.h"

namespace engine {
class GameObject;
}

namespace shell {

class Effect;
class EffectConfig;

// Plays visual effects by the path of their EffectConfig: one cache entry per path (the configuration
// and a queue of idle instances to reuse), least-recently-used eviction of entries, trimming of stale
// queues, an optional cap on live instances per path, and an id for every live effect. Main thread only.
class EffectMgr {
 public:
  struct CacheBase {
    std::string effectPath;
    bool loading = false;
    double createTime = 0;  // frame-clock time of last use
    virtual ~CacheBase() = default;
    virtual void Release();
  };
  struct XEffectCache : CacheBase {
    std::shared_ptr<EffectConfig> config;
    std::optional<std::deque<engine::Ref<Effect>>> queue;
    void Release() override;
  };
  using GenerateCallback = std::function<void(Effect*)>;

  static EffectMgr& Instance();
  // The instance as Lua holds it.
  static const std::shared_ptr<EffectMgr>& shared();
  // A fresh instance, as at process start (tests, a new run).
  static void reset();

  glm::vec3 preparePos{0.0f, -1000.0f, 0.0f};
  engine::Ref<engine::GameObject> objectContainer;
  int32_t _effectGlobalId = 1;
  int32_t _maxEffectCacheCount = 20;
  int32_t _maxEffectQueueCount = 4;
  float _effectQueueTimeThreshold = 40;
  std::vector<std::shared_ptr<XEffectCache>> _cacheList;
  std::map<int32_t, engine::Ref<Effect>> _map;
  std::map<std::string, int32_t, std::less<>> _maxEffectCountDic;
  std::map<std::string, int32_t, std::less<>> _currentEffectCountDic;

  void InitialCacheStrategy();
  void PreloadEffectPrefabs(std::vector<std::string> resList, std::function<void(bool)> callback);
  static void Generate(engine::GameObject* parent, glm::vec3 position, glm::quat rotation, std::string effectPath,
                       float time, float simulate, GenerateCallback callback);
  static void Generate(engine::GameObject* parent, std::string effectPath, float time, float simulate,
                       GenerateCallback callback);
  static void Destroy(int32_t effectId);
  static Effect* GetEffect(int32_t id);
  void SetMaxEffectCount(const std::string& effectPath, int32_t maxCount);
  void ClearAllEffect();
  void ClearCache();
  void ClearQueueInCache();
  void DestroyEffect(Effect* effect, bool destroyed);

 private:
  using Continuation = std::function<void(const std::shared_ptr<XEffectCache>&, Effect*)>;

  void _DoGenerate(const std::string& effectPath, Continuation continuation);
  engine::Task _LoadEffect(std::string effectPath, Continuation continuation);
  engine::Task DoPreloadEffectPrefabs(std::vector<std::string> resList, std::function<void(bool)> callback);
  Effect* _GenerateEffect(const std::string& effectPath, const std::shared_ptr<XEffectCache>& entry);
  void _AddEffectMap(Effect* effect);
  void _AddEffectCount(const std::string& path);
  bool _CanEffectInstantial(const std::string& path) const;
  void _AddEffectCache(const std::string& path, const std::shared_ptr<XEffectCache>& entry);
  void _RemoveCache(const std::shared_ptr<XEffectCache>& entry);
  std::shared_ptr<XEffectCache> _TryGetCache(const std::string& path);
  void destroyContainerChildren();
};

}  // namespace shell
