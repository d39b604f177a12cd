#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {

class GameObject;

// Placement of a scene object relative to its parent, and the owner of its children. A placement that
// is not finite (or, set in world space, has no finite local value) is refused with an error log naming
// the object, which keeps the one it had.
class Transform : public Component {
 public:
  Transform();
  ~Transform() override;

  glm::vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(const glm::vec3& p);
  glm::quat localRotation() const { return localRotation_; }
  void setLocalRotation(const glm::quat& q);
  glm::vec3 localScale() const { return localScale_; }
  void setLocalScale(const glm::vec3& s);
  glm::vec3 localEulerAngles() const;  // degrees
  void setLocalEulerAngles(const glm::vec3& degrees);

  glm::vec3 position() const;
  void setPosition(const glm::vec3& world);
  glm::quat rotation() const;
  void setRotation(const glm::quat& world);
  // World scale as far as a scale can be told apart from rotation (exact without skew).
  glm::vec3 lossyScale() const;
  glm::mat4 localToWorldMatrix() const;
  glm::vec3 forward() const;
  glm::vec3 right() const;
  glm::vec3 up() const;
  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;

  Transform* parent() const { return parent_; }
  Transform* root() const;
  // Moves this object under `parent` (nullptr: a root of its scene). With worldPositionStays the world
  // placement is kept, else the local one. Refused with an error log when `parent` is this object or lies
  // below it.
  bool SetParent(Transform* parent, bool worldPositionStays = true);
  bool IsChildOf(const Transform* ancestor) const;

  int childCount() const { return static_cast<int>(children_.size()); }
  // nullptr with an error log when out of range.
  Transform* GetChild(int index) const;
  // Descendant by a relative path of child names ("a/b"); nullptr when there is none.
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();

  std::shared_ptr<Component> clone() const override;

 protected:
  // A Transform goes with its object: destroying it alone is refused.
  void destroyImmediately() override;

 private:
  friend class GameObject;
  friend class Scene;

  // Takes `child` out of this transform's children and hands back ownership of its object.
  std::shared_ptr<GameObject> detachChild(Transform* child);
  void adoptChild(std::shared_ptr<GameObject> child, int index = -1);
  std::vector<std::shared_ptr<GameObject>>* siblingList() const;
  // Whether the `count` numbers at `v` are finite; logs the refusal of `field` when they are not.
  bool acceptable(const char* field, const float* v, int count) const;

  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  Transform* parent_ = nullptr;
  std::vector<std::shared_ptr<GameObject>> children_;
};

}  // namespace engine

template <class T>
T* engine::GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* own = GetComponent<T>()) return own;
  for (int i = 0; i < transform_->childCount(); ++i)
    if (auto* found = transform_->GetChild(i)->gameObject()->GetComponentInChildren<T>(includeInactive))
      return found;
  return nullptr;
}

template <class T>
T* engine::GameObject::GetComponentInParent() const {
  for (Transform* t = transform_; t; t = t->parent())
    if (auto* found = t->gameObject()->GetComponent<T>()) return found;
  return nullptr;
}
