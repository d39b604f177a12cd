/*
 * Keeps a scene's root objects and the back pointer each root holds to its scene. Roots enter
 * through addRoot and leave through removeRoot, and both change the list and the back pointer
 * together. Activation and destruction walk copies of the list, since the object code they call
 * may change it.
 */
#include "platform/engine/Scene.h"

#include <algorithm>

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace engine {

Scene::Scene(std::string name) : Object(std::move(name)) {}

Scene::~Scene() {
  // A root can outlive the scene through another shared_ptr, so its back pointer must not dangle.
  for (auto& root : roots_) root->rootScene_ = nullptr;
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  out.reserve(roots_.size());
  for (auto& root : roots_)
    if (!root->destroyed()) out.push_back(root.get());
  return out;
}

GameObject* Scene::findRoot(std::string_view name) const {
  for (auto& root : roots_)
    if (!root->destroyed() && root->name() == name) return root.get();
  return nullptr;
}

GameObject* Scene::createGameObject(std::string name) { return GameObject::Create(std::move(name), this); }

GameObject* Scene::adoptRoot(std::shared_ptr<GameObject> root) {
  if (!root || root->destroyed()) return nullptr;
  if (root->transform()->parent() || root->rootScene_) {
    Debug::LogError("[Scene.adoptRoot] {0} already belongs to a scene or a parent", root->name());
    return nullptr;
  }
  GameObject* raw = root.get();
  addRoot(std::move(root));
  return raw;
}

void Scene::addRoot(std::shared_ptr<GameObject> root, int index) {
  root->rootScene_ = this;
  GameObject* raw = root.get();
  // With three roots, index 1 inserts before the second, while -1 or 3 appends.
  if (index < 0 || index >= rootCount())
    roots_.push_back(std::move(root));
  else
    roots_.insert(roots_.begin() + index, std::move(root));
  raw->refreshActive();
}

std::shared_ptr<GameObject> Scene::removeRoot(GameObject* root) {
  auto it = std::find_if(roots_.begin(), roots_.end(),
                         [&](const std::shared_ptr<GameObject>& r) { return r.get() == root; });
  if (it == roots_.end()) return nullptr;
  auto owned = std::move(*it);
  roots_.erase(it);
  owned->rootScene_ = nullptr;
  return owned;
}

void Scene::activate() {
  loaded_ = true;
  // The copy keeps each root alive during the walk; the check below skips roots that have left
  // this scene meanwhile.
  auto roots = roots_;
  for (auto& root : roots)
    if (root->rootScene_ == this) root->refreshActive();
}

void Scene::destroyAllObjects() {
  // Objects that OnDestroy hooks create here land in a scene that is no longer loaded: they never wake, so
  // the next pass destroys them without running hooks, and this ends.
  while (!roots_.empty()) {
    auto roots = roots_;
    for (auto& root : roots) {
      if (root->destroyed())
        removeRoot(root.get());
      else
        Object::DestroyImmediate(root.get());
    }
  }
}

void Scene::destroyImmediately() {
  // Must come before the destruction: the loop in destroyAllObjects relies on the scene no longer
  // being loaded.
  loaded_ = false;
  destroyAllObjects();
  markDestroyed();
}

}  // namespace engine
