/*
 * Creates, copies, finds, activates and destroys scene objects. An object owns its components and,
 * through its Transform, its children, while pointers back to the owner are raw. Whether it is
 * active in the hierarchy is a cached flag, recomputed from its own switch and its parent or scene
 * and pushed down to children, with lifecycle calls on each change. Those calls can run user hooks
 * that alter the tree, so the loops making them walk copies of the lists. A tree built detached
 * becomes active only once it is placed in a loaded scene.
 */
#include "platform/engine/GameObject.h"

#include <algorithm>

#include "platform/engine/CloneMap.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Lifecycle.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TaskRunner.h"
#include "platform/engine/Transform.h"

namespace engine {
namespace {

// Depth first, parent before children. An inactive object ends the search of its branch, since
// nothing below it can be active.
GameObject* findActiveByName(GameObject* object, std::string_view name) {
  if (!object->activeInHierarchy()) return nullptr;
  if (object->name() == name) return object;
  Transform* t = object->transform();
  for (int i = 0; i < t->childCount(); ++i)
    if (auto* found = findActiveByName(t->GetChild(i)->gameObject(), name)) return found;
  return nullptr;
}

}  // namespace

GameObject::GameObject(std::string name) : Object(std::move(name)) {
  auto transform = std::make_shared<Transform>();
  transform->gameObject_ = this;
  transform->setName(this->name());
  transform_ = transform.get();
  // Added directly because attach refuses a Transform. transform_ is a raw pointer that stays
  // valid as long as this list holds the component.
  components_.push_back(std::move(transform));
}

GameObject::~GameObject() {
  // Children and components may outlive this object only through their own shared owners; what they
  // point back to must not dangle.
  for (auto& c : components_) c->gameObject_ = nullptr;
  for (auto& child : transform_->children_) child->transform_->parent_ = nullptr;
}

void GameObject::setLayer(int layer) {
  if (layer < 0 || layer >= Layers::kCount) {
    Debug::LogError("[GameObject.layer] {0} is not a layer (0 to {1}); {2} stays on layer {3}", layer,
                    Layers::kCount - 1, name(), layer_);
    return;
  }
  layer_ = layer;
}

GameObject* GameObject::Create(std::string name, Scene* scene) {
  if (!scene) scene = SceneManager::GetActiveScene();
  auto object = std::make_shared<GameObject>(std::move(name));
  // Taken before the owning pointer moves into the scene; the caller gets no ownership.
  GameObject* raw = object.get();
  scene->addRoot(std::move(object));
  return raw;
}

std::shared_ptr<GameObject> GameObject::CreateDetached(std::string name) {
  return std::make_shared<GameObject>(std::move(name));
}

// Copies the object, its components and then its children, recording each original and copy in the
// map. The copy belongs to no scene, so attaching components does not activate them while the tree
// is half built. References still point at the originals until remapTree has run.
std::shared_ptr<GameObject> GameObject::cloneTree(const GameObject& original, CloneMap& map) {
  auto copy = std::make_shared<GameObject>(original.name());
  copy->activeSelf_ = original.activeSelf_;
  copy->hideFlags_ = original.hideFlags_;
  copy->layer_ = original.layer_;
  copy->transform_->localPosition_ = original.transform_->localPosition_;
  copy->transform_->localRotation_ = original.transform_->localRotation_;
  copy->transform_->localScale_ = original.transform_->localScale_;
  map.add(&original, copy.get());
  // The constructor already made the copy's Transform, so it is paired here and skipped in the
  // component loop.
  map.add(original.transform_, copy->transform_);
  for (auto& component : original.components_) {
    if (component.get() == original.transform_ || component->destroyed()) continue;
    auto cloned = component->clone();
    if (!cloned) {
      std::string_view type = component->typeName();
      Debug::LogError("[GameObject.Instantiate] component {0} of {1} cannot be cloned; the copy goes without it",
                      type.empty() ? typeid(*component).name() : type, original.name());
      continue;
    }
    map.add(component.get(), cloned.get());
    copy->attach(std::move(cloned));
  }
  for (auto& child : original.transform_->children_) {
    if (child->destroyed()) continue;
    copy->transform_->adoptChild(cloneTree(*child, map));
  }
  return copy;
}

namespace {

// A separate pass over the finished copy, because a component may refer to an object that is
// cloned after it.
void remapTree(GameObject& object, const CloneMap& map) {
  for (auto& c : object.components()) c->remapReferences(map);
  Transform* t = object.transform();
  for (int i = 0; i < t->childCount(); ++i) remapTree(*t->GetChild(i)->gameObject(), map);
}

}  // namespace

std::shared_ptr<GameObject> GameObject::CloneDetached(const GameObject& original) {
  CloneMap map;
  auto copy = cloneTree(original, map);
  remapTree(*copy, map);
  return copy;
}

GameObject* GameObject::Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
  if (original.destroyed()) {
    Debug::LogError("[GameObject.Instantiate] the original {0} was destroyed", original.name());
    return nullptr;
  }
  if (parent && parent->destroyed()) {
    Debug::LogError("[GameObject.Instantiate] the parent of the copy of {0} was destroyed", original.name());
    return nullptr;
  }
  auto copy = CloneDetached(original);
  copy->setName(original.name() + "(Clone)");
  copy->transform_->setName(copy->name());
  GameObject* raw = copy.get();
  Transform* t = copy->transform_;
  if (parent) {
    parent->adoptChild(std::move(copy));
    // Otherwise the copied local values simply apply under the new parent. Here the world position
    // and rotation are carried over, but the local scale stays as copied.
    if (worldPositionStays) {
      t->setPosition(original.transform_->position());
      t->setRotation(original.transform_->rotation());
    }
  } else {
    // A root's local pose is its world pose, so the original's world values go in directly: an
    // unrotated, unscaled parent at x = 3 with the original at local x = 2 gives a root at x = 5.
    t->localPosition_ = original.transform_->position();
    t->localRotation_ = original.transform_->rotation();
    t->localScale_ = original.transform_->lossyScale();
    SceneManager::GetActiveScene()->addRoot(std::move(copy));
  }
  // References are remapped and the pose is set by now, so hooks started here see a finished copy.
  // If the original was switched off itself, the copy stays inactive.
  raw->refreshActive();
  return raw;
}

// Accepts "A" for any active object, "A/B" for a path starting at any active object named A, and
// "/A/B" for one starting at a root. Scenes are searched in order and the first match wins;
// inactive objects are never returned.
GameObject* GameObject::Find(std::string_view nameOrPath) {
  if (nameOrPath.empty()) return nullptr;
  bool anchored = nameOrPath.front() == '/';
  if (anchored) nameOrPath.remove_prefix(1);
  size_t slash = nameOrPath.find('/');
  std::string_view first = nameOrPath.substr(0, slash);
  // "/Hud/Bar/Fill" gives first "Hud" and rest "Bar/Fill"; a name without a slash leaves rest
  // empty.
  std::string_view rest = slash == std::string_view::npos ? std::string_view() : nameOrPath.substr(slash + 1);
  if (first.empty()) return nullptr;

  auto resolveRest = [&](GameObject* start) -> GameObject* {
    if (rest.empty()) return start;
    Transform* t = start->transform()->Find(rest);
    // The path lookup may end at an inactive object, so the result is checked as well as the
    // start.
    return (t && t->gameObject()->activeInHierarchy()) ? t->gameObject() : nullptr;
  };
  for (Scene* scene : SceneManager::loadedScenes()) {
    for (GameObject* root : scene->GetRootGameObjects()) {
      if (anchored || slash != std::string_view::npos) {
        // A path: its first name is a root when anchored, else any active object.
        std::vector<GameObject*> stack{root};
        while (!stack.empty()) {
          GameObject* candidate = stack.back();
          stack.pop_back();
          if (!candidate->activeInHierarchy()) continue;
          if (candidate->name() == first)
            if (auto* found = resolveRest(candidate)) return found;
          // An anchored path tests the root alone and never goes down to look for its first name.
          // For other paths a candidate whose rest does not resolve is passed over, and the search
          // continues below it.
          if (anchored) break;
          Transform* t = candidate->transform();
          // Pushed in reverse so that the first child is popped first, which gives the same
          // depth-first order as findActiveByName.
          for (int i = t->childCount() - 1; i >= 0; --i) stack.push_back(t->GetChild(i)->gameObject());
        }
      } else if (auto* found = findActiveByName(root, first)) {
        return found;
      }
    }
  }
  return nullptr;
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
  if (!object || object->destroyed()) return;
  // Only roots belong to a scene directly, so naming a child keeps its whole tree.
  GameObject* root = object->transform_->root()->gameObject();
  Scene* kept = SceneManager::dontDestroyOnLoadScene();
  Scene* current = root->rootScene_;
  if (current == kept) return;
  if (!current) {
    Debug::LogWarning("[GameObject.DontDestroyOnLoad] {0} belongs to no scene", root->name());
    return;
  }
  // removeRoot hands over the owning pointer, so the tree stays alive during the move.
  kept->addRoot(current->removeRoot(root));
}

// Null while the tree is detached.
Scene* GameObject::scene() const { return transform_->root()->gameObject()->rootScene_; }

bool GameObject::keptAcrossLoads() const {
  Scene* s = scene();
  return s && s == SceneManager::dontDestroyOnLoadScene();
}

bool GameObject::parentActiveInHierarchy() const {
  // Uses the parent's cached flag, so a parent must be updated before its children.
  if (Transform* p = transform_->parent()) return p->gameObject()->activeInHierarchy_;
  return rootScene_ && rootScene_->isLoaded();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active || destroyed()) return;
  activeSelf_ = active;
  // Under an inactive parent only the switch changes; the computed state stays false and no hook
  // runs.
  refreshActive();
}

void GameObject::refreshActive() {
  if (destroyed()) return;
  bool now = activeSelf_ && parentActiveInHierarchy();
  // Children depend on this flag and their own switch, so if it did not change, nothing below
  // needs a visit.
  if (now == activeInHierarchy_) return;
  // Set before the hooks run, so a nested SetActive compares against the new state and is not
  // mistaken for a repeat.
  activeInHierarchy_ = now;
  auto components = components_;  // hooks may add or remove components
  for (auto& c : components) {
    // An earlier hook may have detached this component.
    if (c->gameObject_ != this) continue;
    if (now) {
      if (!activeInHierarchy_) break;  // a hook deactivated the object again
      Lifecycle::activate(*c);
    } else {
      Lifecycle::deactivate(*c);
      // Deactivating the object ends the runner's coroutines; activating it again does not bring
      // them back.
      if (auto* runner = dynamic_cast<TaskRunner*>(c.get())) runner->StopAllCoroutines();
    }
  }
  if (activeInHierarchy_ != now) return;  // a hook changed it; that change already reached the children
  auto children = transform_->children_;
  // A child that a hook moved to another parent is skipped, as its state no longer depends on this
  // object.
  for (auto& child : children)
    if (child->transform_->parent_ == transform_) child->refreshActive();
}

Component* GameObject::AddComponent(std::string_view typeName) {
  auto component = ComponentRegistry::create(typeName);
  if (!component) return nullptr;
  Component* raw = component.get();
  return attach(std::move(component)) ? raw : nullptr;
}

bool GameObject::attach(std::shared_ptr<Component> component) {
  if (!component || destroyed()) return false;
  if (component->gameObject_) {
    Debug::LogError("[GameObject.AddComponent] the component is already attached to {0}",
                    component->gameObject_->name());
    return false;
  }
  if (dynamic_cast<Transform*>(component.get())) {
    Debug::LogError("[GameObject.AddComponent] {0} already has a Transform", name());
    return false;
  }
  component->gameObject_ = this;
  component->setName(name());
  // Listed before activation so that hooks can find it on the object. The list takes a copy of the
  // pointer, and the parameter keeps the component alive even if a hook removes it.
  components_.push_back(component);
  if (activeInHierarchy_) Lifecycle::activate(*component);
  return true;
}

Component* GameObject::GetComponent(std::string_view typeName) const {
  const auto* entry = ComponentRegistry::find(typeName);
  if (!entry) return nullptr;
  for (auto& c : components_)
    if (!c->destroyed() && entry->isInstance(*c)) return c.get();
  return nullptr;
}

void GameObject::removeComponent(Component* component) {
  auto it = std::find_if(components_.begin(), components_.end(),
                         [&](const std::shared_ptr<Component>& c) { return c.get() == component; });
  if (it != components_.end()) components_.erase(it);
}

// Tears down this object's components, then its children, depth first. Calling it again on a
// destroyed object does nothing.
void GameObject::destroyTree() {
  if (destroyed()) return;
  auto components = components_;
  for (auto& c : components) {
    if (c->destroyed()) continue;
    if (auto* runner = dynamic_cast<TaskRunner*>(c.get())) runner->StopAllCoroutines();
    Lifecycle::destroy(*c);
  }
  auto children = transform_->children_;
  for (auto& child : children) child->destroyTree();
  // Marking waits until the children are done. The copied list still reaches components that a
  // hook removed from the object meanwhile.
  for (auto& c : components) c->markDestroyed();
  activeInHierarchy_ = false;
  markDestroyed();
}

void GameObject::destroyImmediately() {
  // Runs while the object is still linked to its parent or scene, so OnDestroy hooks can reach
  // both; the unlinking follows.
  destroyTree();
  if (Transform* parent = transform_->parent_) {
    auto self = parent->detachChild(transform_);
    // Freed when DestroyImmediate lets go of it, not here while our own code may still be running.
    (void)self;
  } else if (rootScene_) {
    rootScene_->removeRoot(this);
  }
}

}  // namespace engine
