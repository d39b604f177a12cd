#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/HideFlags.h"
#include "platform/engine/Object.h"

namespace engine {

class Scene;
class Transform;

// A scene object: a name, an active flag, a Transform (which owns the children) and components. A root
// object is owned by its scene; an object made with CreateDetached belongs to no scene (a prefab held by
// an asset) and runs no lifecycle until it is cloned into a scene.
class GameObject : public Object {
 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject() override;

  // A new active root object in `scene` (the active scene when none is given).
  static GameObject* Create(std::string name, Scene* scene = nullptr);
  // A new object that belongs to no scene.
  static std::shared_ptr<GameObject> CreateDetached(std::string name);
  // Deep copy of `original` with its children and components: under `parent` when given, else a root of
  // the active scene. The copy is named like the original followed by "(Clone)", as engines do.
  static GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr,
                                 bool worldPositionStays = false);
  // Deep copy that belongs to no scene and keeps the original's name (for asset documents and pools).
  static std::shared_ptr<GameObject> CloneDetached(const GameObject& original);

  // The first active object with this name in the loaded scenes, or the object at a path of names from a
  // root ("UI/Canvas"; a leading "/" is allowed). nullptr when there is none.
  static GameObject* Find(std::string_view nameOrPath);
  // Moves the object's root into the scene that survives scene loads.
  static void DontDestroyOnLoad(GameObject* object);

  Transform* transform() const { return transform_; }
  // The scene of this object's root; nullptr for a detached tree.
  Scene* scene() const;

  bool activeSelf() const { return activeSelf_; }
  // Active itself, every parent active, and in a loaded scene.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  HideFlags hideFlags() const { return hideFlags_; }
  void setHideFlags(HideFlags flags) { hideFlags_ = flags; }

  // The object's layer (Layers): 0 to 31; other values are refused with an error log.
  int layer() const { return layer_; }
  void setLayer(int layer);

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto component = std::make_shared<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    return attach(std::move(component)) ? raw : nullptr;
  }
  // A component of a registered type, by its type name; nullptr with an error log when unknown.
  Component* AddComponent(std::string_view typeName);
  // Attaches a component made elsewhere (by a registry factory, an asset document); false when it is
  // already attached or is a second Transform.
  bool attach(std::shared_ptr<Component> component);

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) out.push_back(t);
    return out;
  }
  // By registered type name (a registered base type also matches its subclasses).
  Component* GetComponent(std::string_view typeName) const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  // Whether the object lives in the scene kept across scene loads.
  bool keptAcrossLoads() const;

 protected:
  void destroyImmediately() override;

 private:
  friend class Component;
  friend class Transform;
  friend class Scene;
  friend class SceneManager;

  // Recomputes activeInHierarchy for this subtree and runs Awake/OnEnable/OnDisable where it changed.
  void refreshActive();
  bool parentActiveInHierarchy() const;
  void removeComponent(Component* component);
  // Runs OnDisable/OnDestroy for the subtree and marks it destroyed; does not detach it from its owner.
  void destroyTree();
  static std::shared_ptr<GameObject> cloneTree(const GameObject& original, CloneMap& map);

  Transform* transform_ = nullptr;
  std::vector<std::shared_ptr<Component>> components_;
  Scene* rootScene_ = nullptr;  // set on roots only
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  HideFlags hideFlags_ = HideFlags::None;
  int layer_ = 0;
};

}  // namespace engine

template <class T>
T* engine::Component::GetComponent() const {
  return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

#include "platform/engine/Transform.h"
