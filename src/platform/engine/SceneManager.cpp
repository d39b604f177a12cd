/*
 * Keeps the list of loaded scenes, the active one and a separate kept scene, and resolves scene
 * names to builders. Synchronous loads go straight through loadNow, while asynchronous requests
 * queue until update runs them, unloads first and then loads. Functions that need a current scene
 * enter through ready, which creates the kept and untitled scenes on demand; registration uses the
 * bare state and creates nothing. Hooks, sources and listeners can call back in here, so lists are
 * copied or moved out before they run.
 */
#include "platform/engine/SceneManager.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/engine/CompletableOperation.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace engine {
namespace {

constexpr const char* kUntitledScene = "Untitled";
constexpr const char* kKeptSceneName = "DontDestroyOnLoad";

// The Ref reads as none if the scene is destroyed before the request is carried out, for example
// by a Single load.
struct PendingUnload {
  Ref<Scene> scene;
  std::shared_ptr<CompletableOperation> operation;
};

struct State {
  std::map<std::string, SceneManager::SceneBuilder> builtIns;
  std::vector<std::pair<int, SceneManager::SceneSource>> sources;
  std::vector<std::pair<int, SceneManager::LoadedListener>> loadedListeners;
  std::vector<std::pair<int, SceneManager::UnloadedListener>> unloadedListeners;
  // One counter serves sources and both listener lists, so an id is unique across them; the first
  // is 1.
  int nextId = 0;

  std::vector<std::shared_ptr<Scene>> scenes;  // loaded, in load order
  std::shared_ptr<Scene> kept;
  // Not owning: it has to be moved elsewhere before its scene leaves the list, as unloadNow does.
  Scene* active = nullptr;

  std::vector<std::function<void()>> pendingLoads;  // run by the next update, in request order
  std::vector<PendingUnload> pendingUnloads;
};

State& state() {
  static State s;
  return s;
}

// There is always an active scene and a scene for objects kept across loads.
State& ready() {
  State& s = state();
  if (!s.kept) {
    s.kept = std::make_shared<Scene>(kKeptSceneName);
    s.kept->activate();
  }
  if (s.scenes.empty()) {
    auto untitled = std::make_shared<Scene>(kUntitledScene);
    untitled->activate();
    s.scenes.push_back(untitled);
    s.active = untitled.get();
  }
  return s;
}

// A built-in scene wins over a source with the same name; among sources, the earliest registered
// one that answers wins.
std::optional<SceneManager::SceneBuilder> builderFor(const std::string& name) {
  State& s = state();
  if (auto it = s.builtIns.find(name); it != s.builtIns.end()) return it->second;
  auto sources = s.sources;  // a source may add or remove sources
  for (auto& [id, source] : sources)
    if (auto builder = source(name)) return builder;
  return std::nullopt;
}

void unloadNow(Scene* scene) {
  State& s = state();
  auto it = std::find_if(s.scenes.begin(), s.scenes.end(), [&](auto& p) { return p.get() == scene; });
  if (it == s.scenes.end()) return;
  // Holds the scene through its destruction, after the list has let go of it. The name is copied
  // too, because listeners receive it once the scene is gone.
  auto owned = *it;
  s.scenes.erase(it);
  std::string name = owned->name();
  // Done before the hooks run, so they don't see the dying scene as active.
  if (s.active == scene) s.active = s.scenes.empty() ? nullptr : s.scenes.front().get();
  Object::DestroyImmediate(owned.get());
  auto listeners = s.unloadedListeners;
  for (auto& [id, listener] : listeners) listener(name);
}

Scene* loadNow(const std::string& name, LoadSceneMode mode, const SceneManager::SceneBuilder& builder) {
  State& s = ready();
  auto scene = std::make_shared<Scene>(name);
  if (mode == LoadSceneMode::Single) {
    // The new scene is active while the old ones go, so objects their hooks create land in it.
    s.active = scene.get();
    // unloadNow erases from the list, so the loop needs its own copy. The new scene isn't listed
    // yet and can't be unloaded by it.
    auto old = s.scenes;
    for (auto& previous : old) unloadNow(previous.get());
    // Set again because hooks and unload listeners may have changed the active scene meanwhile.
    s.active = scene.get();
  }
  s.scenes.push_back(scene);
  try {
    builder(*scene);
  } catch (const std::exception& e) {
    // A failed build isn't undone: the scene stays listed with whatever was built, gets activated
    // and is announced to listeners.
    Debug::LogException(fmt::format("[SceneManager.LoadScene] building scene {0} failed: {1}", name, e.what()));
  }
  if (!s.active) s.active = scene.get();
  // Activation follows the listing, so hooks that look the scene up by name can find it.
  scene->activate();
  auto listeners = s.loadedListeners;
  for (auto& [id, listener] : listeners) listener(*scene, mode);
  return scene.get();
}

template <class Listener>
void removeById(std::vector<std::pair<int, Listener>>& list, int id) {
  list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.first == id; }), list.end());
}

void logUnknownScene(const char* operation, const std::string& name) {
  Debug::LogError("[SceneManager.{0}] scene {1} cannot be loaded: it is not built in and no loaded bundle has it",
                  operation, name);
}

}  // namespace

void SceneManager::registerBuiltInScene(std::string name, SceneBuilder builder) {
  state().builtIns[std::move(name)] = std::move(builder);
}

int SceneManager::addSceneSource(SceneSource source) {
  int id = ++state().nextId;
  state().sources.emplace_back(id, std::move(source));
  return id;
}

void SceneManager::removeSceneSource(int id) { removeById(state().sources, id); }

bool SceneManager::canLoad(const std::string& name) { return builderFor(name).has_value(); }

Scene* SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
  auto builder = builderFor(name);
  if (!builder) {
    logUnknownScene("LoadScene", name);
    return nullptr;
  }
  return loadNow(name, mode, *builder);
}

AsyncOperationPtr SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  // The builder is looked up now and stored with the request: an unknown name fails here, and
  // removing its source before the next update doesn't affect the load.
  auto builder = builderFor(name);
  if (!builder) {
    logUnknownScene("LoadSceneAsync", name);
    return nullptr;
  }
  auto operation = CompletableOperation::make();
  state().pendingLoads.push_back([name, mode, builder = std::move(*builder), operation] {
    loadNow(name, mode, builder);
    operation->finish();
  });
  return operation;
}

AsyncOperationPtr SceneManager::UnloadSceneAsync(const std::string& name) {
  Scene* scene = GetSceneByName(name);
  if (!scene) {
    Debug::LogError("[SceneManager.UnloadSceneAsync] scene {0} is not loaded", name);
    return nullptr;
  }
  return UnloadSceneAsync(scene);
}

AsyncOperationPtr SceneManager::UnloadSceneAsync(Scene* scene) {
  State& s = ready();
  if (!scene || scene->destroyed()) {
    Debug::LogError("[SceneManager.UnloadSceneAsync] the scene is not loaded");
    return nullptr;
  }
  if (scene == s.kept.get()) {
    Debug::LogError("[SceneManager.UnloadSceneAsync] the scene {0} cannot be unloaded", scene->name());
    return nullptr;
  }
  // A repeated request for the same scene shares the first one's operation.
  for (auto& pending : s.pendingUnloads)
    if (pending.scene.get() == scene) return pending.operation;
  // Counts queued unloads as already gone, so that one scene remains: with three scenes and one
  // pending, 3 <= 2 is false and the request is accepted; with two scenes and one pending, 2 <= 2
  // refuses it.
  if (s.scenes.size() <= s.pendingUnloads.size() + 1) {
    Debug::LogError("[SceneManager.UnloadSceneAsync] scene {0} is the last loaded scene", scene->name());
    return nullptr;
  }
  auto operation = CompletableOperation::make();
  s.pendingUnloads.push_back({refOf(scene), operation});
  return operation;
}

Scene* SceneManager::GetActiveScene() { return ready().active; }

bool SceneManager::SetActiveScene(Scene* scene) {
  State& s = ready();
  // The kept scene isn't in this list, so it is refused like an unloaded one.
  bool loaded = scene && !scene->destroyed() &&
                std::any_of(s.scenes.begin(), s.scenes.end(), [&](auto& p) { return p.get() == scene; });
  if (!loaded) {
    Debug::LogError("[SceneManager.SetActiveScene] scene {0} is not loaded", scene ? scene->name() : "");
    return false;
  }
  s.active = scene;
  return true;
}

int SceneManager::sceneCount() { return static_cast<int>(ready().scenes.size()); }

Scene* SceneManager::GetSceneAt(int index) {
  State& s = ready();
  if (index < 0 || index >= static_cast<int>(s.scenes.size())) {
    Debug::LogError("[SceneManager.GetSceneAt] index {0} is out of range ({1} scenes)", index, s.scenes.size());
    return nullptr;
  }
  return s.scenes[static_cast<size_t>(index)].get();
}

Scene* SceneManager::GetSceneByName(const std::string& name) {
  for (auto& scene : ready().scenes)
    if (scene->name() == name) return scene.get();
  return nullptr;
}

Scene* SceneManager::dontDestroyOnLoadScene() { return ready().kept.get(); }

std::vector<Scene*> SceneManager::loadedScenes() {
  State& s = ready();
  std::vector<Scene*> out;
  out.reserve(s.scenes.size() + 1);
  for (auto& scene : s.scenes) out.push_back(scene.get());
  out.push_back(s.kept.get());
  return out;
}

int SceneManager::addSceneLoadedListener(LoadedListener listener) {
  int id = ++state().nextId;
  state().loadedListeners.emplace_back(id, std::move(listener));
  return id;
}

void SceneManager::removeSceneLoadedListener(int id) { removeById(state().loadedListeners, id); }

int SceneManager::addSceneUnloadedListener(UnloadedListener listener) {
  int id = ++state().nextId;
  state().unloadedListeners.emplace_back(id, std::move(listener));
  return id;
}

void SceneManager::removeSceneUnloadedListener(int id) { removeById(state().unloadedListeners, id); }

void SceneManager::update() {
  State& s = ready();
  // Requests made while these run wait for the next frame.
  auto loads = std::move(s.pendingLoads);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly.
  s.pendingLoads.clear();
  auto unloads = std::move(s.pendingUnloads);
  s.pendingUnloads.clear();
  for (auto& unload : unloads) {
    if (Scene* scene = unload.scene.get()) {
      // Checked again because the number of scenes may have changed since the request was
      // accepted.
      if (s.scenes.size() > 1) {
        unloadNow(scene);
      } else {
        Debug::LogError("[SceneManager.UnloadSceneAsync] scene {0} is the last loaded scene", scene->name());
      }
    }
    // Finishes even when the scene was already gone or had to stay, so that waiters aren't left
    // hanging.
    unload.operation->finish();
  }
  for (auto& load : loads) load();
}

void SceneManager::reset() {
  // The state is swapped for a fresh one first, so hooks that call in during the destruction work
  // on the new state. Pending operations are dropped without being finished, and unload listeners
  // aren't called.
  State old = std::move(state());
  state() = State{};
  old.pendingLoads.clear();
  old.pendingUnloads.clear();
  for (auto& scene : old.scenes) Object::DestroyImmediate(scene.get());
  if (old.kept) Object::DestroyImmediate(old.kept.get());
}

}  // namespace engine
