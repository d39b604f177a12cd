#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/engine/AsyncOperation.h"

namespace engine {

class Scene;

enum class LoadSceneMode { Single = 0, Additive = 1 };

// Loads and unloads scenes by name. A scene comes from a builder: a built-in scene registered by name, or
// one that a scene source (bundles) supplies. A Single load first destroys the objects of every loaded
// scene except the one kept across loads. There is always an active scene: before the first load it is an
// empty scene named "Untitled".
class SceneManager {
 public:
  using SceneBuilder = std::function<void(Scene&)>;
  // Returns the builder for a scene name, or nothing when the source does not have that scene.
  using SceneSource = std::function<std::optional<SceneBuilder>(const std::string& name)>;
  using LoadedListener = std::function<void(Scene&, LoadSceneMode)>;
  using UnloadedListener = std::function<void(const std::string& sceneName)>;

  static void registerBuiltInScene(std::string name, SceneBuilder builder);
  static int addSceneSource(SceneSource source);
  static void removeSceneSource(int id);
  // Whether a scene of this name can be loaded (built in, or offered by a source).
  static bool canLoad(const std::string& name);

  // Builds the scene at once; its objects are awake when this returns. nullptr with an error log when no
  // builder has that name.
  static Scene* LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  // Builds the scene on the next frame and completes then; nullptr with an error log when unknown.
  static AsyncOperationPtr LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  // Destroys the scene's objects on the next frame and completes then. nullptr with an error log when the
  // scene is not loaded, is the scene kept across loads, or is the last loaded scene.
  static AsyncOperationPtr UnloadSceneAsync(const std::string& name);
  static AsyncOperationPtr UnloadSceneAsync(Scene* scene);

  static Scene* GetActiveScene();
  // False with an error log when `scene` is not loaded or is the scene kept across loads.
  static bool SetActiveScene(Scene* scene);
  // Loaded scenes, not counting the scene kept across loads.
  static int sceneCount();
  static Scene* GetSceneAt(int index);
  static Scene* GetSceneByName(const std::string& name);
  // The scene that objects marked with DontDestroyOnLoad move to.
  static Scene* dontDestroyOnLoadScene();
  // Every loaded scene including the one kept across loads, in load order (that one last).
  static std::vector<Scene*> loadedScenes();

  static int addSceneLoadedListener(LoadedListener listener);
  static void removeSceneLoadedListener(int id);
  static int addSceneUnloadedListener(UnloadedListener listener);
  static void removeSceneUnloadedListener(int id);

  // Frame loop: carries out the asynchronous loads and unloads requested before this frame.
  static void update();
  // Destroys every scene and forgets builders, sources, listeners and pending operations.
  static void reset();
};

}  // namespace engine
