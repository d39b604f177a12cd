/*
 * Turns an effect path into a live Effect and takes it back when it ends. Generate looks up the
 * path's cache entry, waits in a coroutine while the configuration loads, then reuses an idle
 * instance or instantiates the prefab, registers it under a new id and initializes it before the
 * caller's callback runs. DestroyEffect goes the other way: it queues the instance in its entry,
 * or destroys it when the entry is gone, and drops the id and the live count. Entries are shared
 * pointers, so a coroutine waiting on one can still use it after eviction.
 */
#include "shell/fx/EffectMgr.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Waits.h"
#include "shell/assets/XLoader.h"
#include "shell/core/CoroutineHelper.h"
#include "shell/fx/Effect.h"
#include "shell/fx/EffectConfig.h"

namespace shell {
namespace {

// Returns a reference to the one static pointer, so reset() can empty it and the next Instance()
// builds and configures a new manager.
std::shared_ptr<EffectMgr>& instance() {
  static std::shared_ptr<EffectMgr> mgr;
  return mgr;
}

double now() { return engine::Time::time(); }

// Clears take effect at once, so that a Generate later in the same frame never reuses what they dropped.
void destroyIfAlive(const engine::Ref<Effect>& effect) {
  if (effect) engine::Object::DestroyImmediate(effect->gameObject());
}

}  // namespace

// Clearing the loading flag also frees waiters: a coroutine in _LoadEffect that waits on an
// evicted preload entry would otherwise loop for ever, since the preload looks entries up by path
// and no longer finds this one.
void EffectMgr::CacheBase::Release() {
  loading = false;
  createTime = 0;
}

// Destroys only the idle instances. Those still playing are not in the queue; when they end and
// find no entry for their path, DestroyEffect destroys them.
void EffectMgr::XEffectCache::Release() {
  if (queue)
    for (auto& effect : *queue) destroyIfAlive(effect);
  queue.reset();
  CacheBase::Release();
}

const std::shared_ptr<EffectMgr>& EffectMgr::shared() {
  Instance();
  return instance();
}

EffectMgr& EffectMgr::Instance() {
  if (!instance()) {
    instance() = std::make_shared<EffectMgr>();
    instance()->InitialCacheStrategy();
  }
  return *instance();
}

void EffectMgr::reset() { instance().reset(); }

// Replaces the defaults from the class: 30 entries and 30 seconds, or 15 entries and 8 seconds on
// a device with little memory.
void EffectMgr::InitialCacheStrategy() {
  const bool lowMemory = engine::Application::systemMemorySize() < 1100;
  _maxEffectCacheCount = lowMemory ? 15 : 30;
  _effectQueueTimeThreshold = lowMemory ? 8.0f : 30.0f;
  _maxEffectQueueCount = 4;
}

void EffectMgr::Generate(engine::GameObject* parent, glm::vec3 position, glm::quat rotation, std::string effectPath,
                         float time, float simulate, GenerateCallback callback) {
  // A parent destroyed while the configuration loads leaves the effect at the root.
  auto owner = engine::refOf(parent);
  // Captured by value, because the continuation may run frames after this call has returned.
  Instance()._DoGenerate(effectPath, [=](const std::shared_ptr<XEffectCache>& entry, Effect* effect) {
    if (effect) effect->Initialize(owner.get(), position, rotation, entry->config->prefab.get(), time, simulate);
    if (callback) callback(effect);
  });
}

void EffectMgr::Generate(engine::GameObject* parent, std::string effectPath, float time, float simulate,
                         GenerateCallback callback) {
  auto owner = engine::refOf(parent);
  Instance()._DoGenerate(effectPath, [=](const std::shared_ptr<XEffectCache>& entry, Effect* effect) {
    if (effect) effect->Initialize(owner.get(), entry->config->prefab.get(), time, simulate);
    if (callback) callback(effect);
  });
}

// When the entry is ready the callback runs before Generate returns; otherwise it runs later from
// the coroutine. Callers must cope with both, and with a null effect.
void EffectMgr::_DoGenerate(const std::string& effectPath, Continuation continuation) {
  auto entry = _TryGetCache(effectPath);
  if (entry && !entry->loading) {
    Effect* effect = _GenerateEffect(effectPath, entry);
    continuation(entry, effect);
    return;
  }
  CoroutineHelper::Run(_LoadEffect(effectPath, std::move(continuation)));
}

// The parameters are taken by value because the coroutine outlives the caller's arguments.
engine::Task EffectMgr::_LoadEffect(std::string effectPath, Continuation continuation) {
  auto entry = _TryGetCache(effectPath);
  if (!entry) {
    entry = std::make_shared<XEffectCache>();
    // Marked before the entry becomes visible in the cache, so a second Generate for the same path
    // waits for this load and does not start another.
    entry->loading = true;
    _AddEffectCache(effectPath, entry);
    auto load = XLoader::LoadAsync(effectPath, EffectConfig::kTypeName, [entry](std::shared_ptr<engine::Object> asset) {
      entry->queue.emplace();
      entry->config = std::dynamic_pointer_cast<EffectConfig>(asset);
      entry->loading = false;
    });
    co_await load;
    // A path that no bundle covers never calls back: the entry stays without a configuration.
    entry->loading = false;
  }
  while (entry->loading) co_await engine::NextFrame{};
  Effect* effect = nullptr;
  // After a failed load the entry stays cached without a configuration. The next Generate for the
  // path logs the error in _GenerateEffect and removes the entry, and the one after that loads
  // again.
  if (entry->config) effect = _GenerateEffect(effectPath, entry);
  continuation(entry, effect);
}

Effect* EffectMgr::_GenerateEffect(const std::string& effectPath, const std::shared_ptr<XEffectCache>& entry) {
  if (!entry->queue) entry->queue.emplace();
  if (!entry->queue->empty()) {
    engine::Ref<Effect> next = entry->queue->front();
    entry->queue->pop_front();
    // The dead reference is already popped, so this call yields null and the next call tries the
    // following one in the queue.
    if (!next || !next->gameObject() || next->gameObject()->destroyed()) {
      engine::Debug::LogError("THERE SOME BIG PROBLEM IN CACHE : {0}  has been destroyed but IN QUEUE!!!!", effectPath);
      return nullptr;
    }
    // Must be cleared on reuse: while it is set, Effect::Destroy returns at once and the effect
    // could not be recycled again.
    next->pooled_ = false;
    next->gameObject()->SetActive(true);
    _AddEffectMap(next.get());
    return next.get();
  }
  if (!entry->config) {
    engine::Debug::LogError("The cache path : {0}  prefab is missing!!!!!!", effectPath);
    _RemoveCache(entry);
    return nullptr;
  }
  // The cap is tested only before a new instance is made; a queued one is handed out without it.
  if (!_CanEffectInstantial(effectPath)) return nullptr;
  const EffectConfig& config = *entry->config;
  if (!config.prefab) {
    engine::Debug::LogError("EffectConfig {0} effect prefab missing!", effectPath);
    return nullptr;
  }
  engine::GameObject* instance = engine::GameObject::Instantiate(*config.prefab);
  // The instance waits at preparePos, far below the origin, until Initialize places it.
  instance->transform()->setPosition(preparePos);
  instance->transform()->setRotation(glm::quat(1, 0, 0, 0));
  instance->setName(config.name());
  Effect* effect = instance->AddComponent<Effect>();
  if (!effect) {
    engine::Debug::LogError("effect prefab must have Effect Component. {0}", effectPath);
    return nullptr;
  }
  // Set before _AddEffectMap, which counts the instance under this path.
  effect->resPath = effectPath;
  effect->audioConfig = config.audio;
  effect->unscaleTime = config.unscaleTime;
  effect->configSortingOrder = config.sortingOrder;
  effect->scale = config.scale;
  _AddEffectMap(effect);
  return effect;
}

void EffectMgr::_AddEffectMap(Effect* effect) {
  // Each use gets a fresh id, so an old id kept by a caller does not reach a reused instance. Ids
  // start at 1, which leaves 0 to mean not registered.
  effect->gid = _effectGlobalId++;
  _map[effect->gid] = engine::refOf(effect);
  _AddEffectCount(effect->resPath);
}

void EffectMgr::_AddEffectCount(const std::string& path) {
  // Only paths with a cap are counted, so effects already alive when the cap is set are not
  // included.
  if (!_maxEffectCountDic.contains(path)) return;
  ++_currentEffectCountDic[path];
}

bool EffectMgr::_CanEffectInstantial(const std::string& path) const {
  auto count = _currentEffectCountDic.find(path);
  if (count == _currentEffectCountDic.end()) return true;
  auto cap = _maxEffectCountDic.find(path);
  // With a cap of 3, a count of 2 still allows a new instance and a count of 3 refuses it.
  return cap == _maxEffectCountDic.end() || count->second < cap->second;
}

void EffectMgr::SetMaxEffectCount(const std::string& effectPath, int32_t maxCount) {
  _maxEffectCountDic[effectPath] = maxCount;
}

void EffectMgr::DestroyEffect(Effect* effect, bool destroyed) {
  if (!effect || effect->destroyed() || !effect->gameObject()) return;
  // Recycling an idle effect again (its DESTROYED callback calling Destroy) would queue it twice.
  if (effect->pooled_ && !destroyed) return;
  if (!destroyed) {
    // The lookup also refreshes the entry's time of last use, so returning an effect keeps its
    // entry from eviction as much as generating one does.
    auto entry = _TryGetCache(effect->resPath);
    if (entry) {
      if (!entry->queue) entry->queue.emplace();
      entry->queue->push_back(engine::refOf(effect));
      effect->pooled_ = true;
      // Moved away from its owner, so that destroying the owner does not take the idle instance
      // with it.
      if (objectContainer) effect->transform()->SetParent(objectContainer->transform(), false);
      effect->gameObject()->SetActive(false);
    } else {
      engine::Object::Destroy(effect->gameObject());
    }
  }
  if (effect->gid >= 1) {
    _map.erase(effect->gid);
    // Zero marks the effect as unregistered, so this block runs once per use even if OnDestroy
    // follows later.
    effect->gid = 0;
    if (auto count = _currentEffectCountDic.find(effect->resPath); count != _currentEffectCountDic.end() && count->second > 0)
      --count->second;
  }
}

// Recycles without raising DESTROYED; only Effect::Destroy calls eventCallBack. An unknown id is
// ignored.
void EffectMgr::Destroy(int32_t effectId) {
  EffectMgr& mgr = Instance();
  auto it = mgr._map.find(effectId);
  if (it == mgr._map.end()) return;
  engine::Ref<Effect> effect = it->second;
  mgr.DestroyEffect(effect.get(), false);
}

Effect* EffectMgr::GetEffect(int32_t id) {
  EffectMgr& mgr = Instance();
  auto it = mgr._map.find(id);
  return it == mgr._map.end() ? nullptr : it->second.get();
}

void EffectMgr::_AddEffectCache(const std::string& path, const std::shared_ptr<XEffectCache>& entry) {
  entry->createTime = now();
  entry->effectPath = path;
  if (static_cast<int32_t>(_cacheList.size()) < _maxEffectCacheCount) {
    _cacheList.push_back(entry);
  } else if (!_cacheList.empty()) {
    // Entries used within a second of each other count as equal; that is no strict weak order, which
    // only a merge sort takes safely.
    std::stable_sort(_cacheList.begin(), _cacheList.end(), [](const auto& a, const auto& b) {
      // Last uses at 10.2 and 10.9 differ by -0.7, which truncates to 0 and counts as equal; 10.2
      // and 11.5 give -1, so the first sorts as older.
      return std::trunc(a->createTime - b->createTime) < 0;
    });
    _cacheList.front()->Release();
    _cacheList.front() = entry;
  }
  const double t = now();
  for (auto& cached : _cacheList) {
    // Runs only when an entry is added. With a threshold of 30, an entry unused for 31 seconds
    // with 7 idle instances loses the 3 that were queued first and keeps 4.
    if (!(t - cached->createTime > _effectQueueTimeThreshold) || !cached->queue) continue;
    auto& queue = *cached->queue;
    while (static_cast<int32_t>(queue.size()) > _maxEffectQueueCount) {
      destroyIfAlive(queue.front());
      queue.pop_front();
    }
  }
}

void EffectMgr::_RemoveCache(const std::shared_ptr<XEffectCache>& entry) { std::erase(_cacheList, entry); }

std::shared_ptr<EffectMgr::XEffectCache> EffectMgr::_TryGetCache(const std::string& path) {
  for (auto& entry : _cacheList)
    if (entry->effectPath == path) {
      // Each hit counts as a use, which is what makes the eviction order least recently used.
      entry->createTime = now();
      return entry;
    }
  return nullptr;
}

void EffectMgr::PreloadEffectPrefabs(std::vector<std::string> resList, std::function<void(bool)> callback) {
  CoroutineHelper::Run(DoPreloadEffectPrefabs(std::move(resList), std::move(callback)));
}

engine::Task EffectMgr::DoPreloadEffectPrefabs(std::vector<std::string> resList, std::function<void(bool)> callback) {
  std::vector<std::optional<std::string>> loadList;
  for (const std::string& path : resList) {
    auto entry = _TryGetCache(path);
    if (!entry) {
      entry = std::make_shared<XEffectCache>();
      _AddEffectCache(path, entry);
    }
    // A path listed twice is loaded once, because its first occurrence has already set the flag.
    if (!entry->loading) {
      entry->loading = true;
      loadList.emplace_back(path);
    }
  }
  auto load = XLoader::LoadMultiAsync(loadList, [loadList, callback](std::vector<std::shared_ptr<engine::Object>> results) {
    for (size_t i = 0; i < results.size() && i < loadList.size(); ++i) {
      // Found by path again, as the entry may have been evicted or replaced during the load.
      // Results are matched to paths by index.
      auto entry = Instance()._TryGetCache(*loadList[i]);
      if (!entry) continue;  // evicted meanwhile
      entry->config = std::dynamic_pointer_cast<EffectConfig>(results[i]);
      entry->queue.emplace();
      entry->loading = false;
    }
    // Reports true whatever was loaded; a missing configuration only shows when Generate asks for
    // that path.
    if (callback) callback(true);
  });
  co_await load;
}

void EffectMgr::destroyContainerChildren() {
  if (!objectContainer) return;
  engine::Transform* container = objectContainer->transform();
  // Backwards, because each destroyed child leaves the list and would shift the indexes after it.
  for (int i = container->childCount() - 1; i >= 0; --i)
    engine::Object::DestroyImmediate(container->GetChild(i)->gameObject());
}

void EffectMgr::ClearAllEffect() { destroyContainerChildren(); }

// Effects playing outside the container go on; with their entries gone they are destroyed when
// they end. The id counter is kept, so ids are not handed out twice.
void EffectMgr::ClearCache() {
  destroyContainerChildren();
  _cacheList.clear();
  _map.clear();
  _currentEffectCountDic.clear();
}

// Keeps the entries and their configurations, so the next Generate instantiates without loading.
void EffectMgr::ClearQueueInCache() {
  for (auto& entry : _cacheList) {
    if (!entry->queue) continue;
    for (auto& effect : *entry->queue) destroyIfAlive(effect);
    entry->queue->clear();
  }
  _currentEffectCountDic.clear();
}

}  // namespace shell
