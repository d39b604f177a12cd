/*
 * Keeps the scene tree's placements and ownership. Only local position, rotation and scale are
 * stored; world values are worked out on demand by walking up the parent links. World setters
 * convert back through the parent and then check the result again. Ownership runs downwards: a
 * parent's child list, or a scene's root list, holds the shared pointer while parent_ is a plain
 * back link, so SetParent has to move the object between lists and update the links together.
 */
#include "platform/engine/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"

namespace engine {
namespace {

// Divides per axis, giving 0 where the divisor is 0, so a parent flattened on one axis yields no
// infinity. World scale 2 under a parent scale of 4 gives 0.5.
glm::vec3 safeDivide(const glm::vec3& a, const glm::vec3& b) {
  glm::vec3 out;
  for (int i = 0; i < 3; ++i) out[i] = b[i] == 0.0f ? 0.0f : a[i] / b[i];
  return out;
}

}  // namespace

Transform::Transform() = default;
Transform::~Transform() = default;

// Derived from the quaternion, so the angles set are not always read back: 370 degrees about z
// comes back as about 10.
glm::vec3 Transform::localEulerAngles() const { return glm::degrees(glm::eulerAngles(localRotation_)); }

// Reads `count` consecutive floats, which is why callers pass the address of a vector's or
// quaternion's x. One NaN or infinity rejects the whole value, so a placement is never half
// updated.
bool Transform::acceptable(const char* field, const float* v, int count) const {
  if (std::all_of(v, v + count, [](float x) { return std::isfinite(x); })) return true;
  std::string values;
  for (int i = 0; i < count; ++i) values += fmt::format("{0}{1}", i ? ", " : "", v[i]);
  const GameObject* object = gameObject();
  Debug::LogError("[Transform.{0}] ({1}) is not a finite value; {2} keeps its {0}", field, values,
                  object ? object->name() : "");
  return false;
}

void Transform::setLocalPosition(const glm::vec3& p) {
  if (acceptable("localPosition", &p.x, 3)) localPosition_ = p;
}

void Transform::setLocalRotation(const glm::quat& q) {
  if (acceptable("localRotation", &q.x, 4)) localRotation_ = q;
}

void Transform::setLocalScale(const glm::vec3& s) {
  if (acceptable("localScale", &s.x, 3)) localScale_ = s;
}

void Transform::setLocalEulerAngles(const glm::vec3& degrees) {
  if (acceptable("localEulerAngles", &degrees.x, 3)) localRotation_ = glm::quat(glm::radians(degrees));
}

glm::mat4 Transform::localToWorldMatrix() const {
  // Scale applies first, then rotation, then translation. Nothing is cached: each call recurses to
  // the root, so its cost grows with depth.
  glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(glm::mat4(1.0f), localScale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

glm::vec3 Transform::position() const {
  // The local position is already expressed in the parent's space, so only the parent's matrix
  // applies, not this object's own rotation or scale.
  return parent_ ? glm::vec3(parent_->localToWorldMatrix() * glm::vec4(localPosition_, 1.0f)) : localPosition_;
}

void Transform::setPosition(const glm::vec3& world) {
  if (!acceptable("position", &world.x, 3)) return;
  glm::vec3 local =
      parent_ ? glm::vec3(glm::inverse(parent_->localToWorldMatrix()) * glm::vec4(world, 1.0f)) : world;
  // A finite world position can still have no finite local one, for example when an ancestor's
  // scale is 0 and its matrix has no inverse; hence the second check.
  if (acceptable("position", &local.x, 3)) localPosition_ = local;
}

glm::quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::setRotation(const glm::quat& world) {
  if (!acceptable("rotation", &world.x, 4)) return;
  glm::quat local = parent_ ? glm::inverse(parent_->rotation()) * world : world;
  if (acceptable("rotation", &local.x, 4)) localRotation_ = local;
}

// Multiplies per axis and ignores rotation: a parent scaled (2, 1, 1) still reports 2 on x for a
// child turned 90 degrees about z.
glm::vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

// Needs an invertible matrix, so no scale on the way up to the root may be 0.
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(glm::inverse(localToWorldMatrix()) * glm::vec4(world, 1.0f));
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

// Starts at this transform, so it counts as its own child; SetParent relies on that to refuse
// itself as parent.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
  GameObject* object = gameObject();
  if (!object || object->destroyed()) return false;
  if (parent == parent_) return true;
  if (parent && parent->IsChildOf(this)) {
    Debug::LogError("[Transform.SetParent] {0} cannot become a child of itself or of its own child {1}",
                    object->name(), parent->gameObject()->name());
    return false;
  }
  if (parent && (parent->destroyed() || !parent->gameObject() || parent->gameObject()->destroyed())) {
    Debug::LogError("[Transform.SetParent] the new parent of {0} was destroyed", object->name());
    return false;
  }
  // World placement and scene must be read before the move, while the old parent chain is still in
  // place.
  glm::vec3 worldPosition = position();
  glm::quat worldRotation = rotation();
  glm::vec3 worldScale = lossyScale();
  Scene* formerScene = object->scene();

  // Holds the object while it is in neither list; without it, leaving the old list could free the
  // object.
  std::shared_ptr<GameObject> owned;
  if (parent_) {
    owned = parent_->detachChild(this);
  } else if (object->rootScene_) {
    owned = object->rootScene_->removeRoot(object);
  } else {
    // Neither a child nor a root yet, so there is no list to leave and a shared pointer is taken
    // from the object itself.
    owned = std::static_pointer_cast<GameObject>(object->shared_from_this());
  }

  if (parent) {
    parent->adoptChild(std::move(owned));
  } else {
    Scene* target = formerScene ? formerScene : SceneManager::GetActiveScene();
    target->addRoot(std::move(owned));
  }
  if (worldPositionStays) {
    // parent_ is the new parent by now, so these setters convert into its space. If it allows no
    // finite local value, the old local one stays, though the object has still moved.
    setPosition(worldPosition);
    setRotation(worldRotation);
    localScale_ = parent_ ? safeDivide(worldScale, parent_->lossyScale()) : worldScale;
  }
  object->refreshActive();
  return true;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) {
    Debug::LogError("[Transform.GetChild] index {0} is out of range: {1} has {2} children", index,
                    gameObject() ? gameObject()->name() : std::string(), childCount());
    return nullptr;
  }
  return children_[static_cast<size_t>(index)]->transform();
}

// Takes one name per turn: "a/b" looks for "a" here, then "b" below it. A leading or doubled slash
// gives an empty name and fails, while a trailing one is ignored. The first live match is taken
// without backtracking, so a later sibling of the same name is not searched.
Transform* Transform::Find(std::string_view path) const {
  if (path.empty()) return nullptr;
  const Transform* current = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (name.empty()) return nullptr;
    const Transform* next = nullptr;
    for (auto& child : current->children_)
      if (!child->destroyed() && child->name() == name) {
        next = child->transform();
        break;
      }
    if (!next) return nullptr;
    current = next;
  }
  return const_cast<Transform*>(current);
}

// The list that owns this object, for reordering in place; nullptr when it is neither a child nor
// a root.
std::vector<std::shared_ptr<GameObject>>* Transform::siblingList() const {
  if (parent_) return &parent_->children_;
  GameObject* object = gameObject();
  return (object && object->rootScene_) ? &object->rootScene_->roots_ : nullptr;
}

int Transform::GetSiblingIndex() const {
  auto* list = siblingList();
  if (!list) return 0;
  for (size_t i = 0; i < list->size(); ++i)
    if ((*list)[i]->transform() == this) return static_cast<int>(i);
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  auto* list = siblingList();
  if (!list || list->empty()) return;
  int from = GetSiblingIndex();
  // `to` is the index in the finished list. Moving A to 2 in [A, B, C] first leaves [B, C], then
  // inserts at the end: [B, C, A].
  int to = std::clamp(index, 0, static_cast<int>(list->size()) - 1);
  auto item = (*list)[static_cast<size_t>(from)];
  list->erase(list->begin() + from);
  list->insert(list->begin() + to, std::move(item));
}

void Transform::SetAsLastSibling() {
  auto* list = siblingList();
  if (list) SetSiblingIndex(static_cast<int>(list->size()) - 1);
}

// Copies the local placement only; the copy has no parent and no children until it is attached.
std::shared_ptr<Component> Transform::clone() const {
  auto copy = std::make_shared<Transform>();
  copy->localPosition_ = localPosition_;
  copy->localRotation_ = localRotation_;
  copy->localScale_ = localScale_;
  return copy;
}

void Transform::destroyImmediately() {
  Debug::LogError("[Object.Destroy] a Transform cannot be destroyed; destroy its object {0} instead",
                  gameObject() ? gameObject()->name() : std::string());
}

// The caller must keep the result, as it may be the last owner. nullptr means `child` was not in
// the list.
std::shared_ptr<GameObject> Transform::detachChild(Transform* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const std::shared_ptr<GameObject>& c) { return c->transform() == child; });
  if (it == children_.end()) return nullptr;
  auto owned = std::move(*it);
  children_.erase(it);
  child->parent_ = nullptr;
  return owned;
}

// The child must have left its former list already. A negative index, or one past the last child,
// appends.
void Transform::adoptChild(std::shared_ptr<GameObject> child, int index) {
  child->transform_->parent_ = this;
  child->rootScene_ = nullptr;
  if (index < 0 || index >= childCount())
    children_.push_back(std::move(child));
  else
    children_.insert(children_.begin() + index, std::move(child));
}

}  // namespace engine
