#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {

class GameObject;

// A loaded scene: a name and the root objects it owns. Scenes are engine objects, so a Ref<Scene> reads
// as none once the scene is unloaded.
class Scene : public Object {
 public:
  explicit Scene(std::string name);
  ~Scene() override;

  // Loaded scenes run their objects' lifecycle; a scene being built is not loaded yet.
  bool isLoaded() const { return loaded_; }
  int rootCount() const { return static_cast<int>(roots_.size()); }
  std::vector<GameObject*> GetRootGameObjects() const;
  // Root object with this name, or nullptr.
  GameObject* findRoot(std::string_view name) const;

  // A new root object in this scene (what scene builders use).
  GameObject* createGameObject(std::string name);
  // Makes a detached tree (GameObject::CreateDetached, CloneDetached) a root of this scene; nullptr when
  // it already belongs to a scene or a parent.
  GameObject* adoptRoot(std::shared_ptr<GameObject> root);

  // Marks the scene loaded and runs Awake/OnEnable of its active objects (the scene manager does this
  // once the scene's builder has run).
  void activate();

 protected:
  void destroyImmediately() override;

 private:
  friend class GameObject;
  friend class Transform;

  void addRoot(std::shared_ptr<GameObject> root, int index = -1);
  std::shared_ptr<GameObject> removeRoot(GameObject* root);
  // Destroys every root object (OnDisable/OnDestroy) and leaves the scene empty.
  void destroyAllObjects();

  std::vector<std::shared_ptr<GameObject>> roots_;
  bool loaded_ = false;
};

}  // namespace engine
