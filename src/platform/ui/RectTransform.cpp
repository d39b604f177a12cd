/*
 * Computes a rectangle from anchors, pivot and size, and keeps the Transform's local position in
 * step with it. The resulting size is not stored: rect() works it out through the parents on each
 * call, while a tree layout hands each parent's rectangle down. Every layout records the position
 * it wrote and the reference point it used, so a later difference in the Transform counts as
 * another writer's move and is turned back into an anchored position. Setters that move the
 * rectangle adopt such a move, change their field, then lay out.
 */
#include "platform/ui/RectTransform.h"

#include <cmath>

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace ui {

RectTransform* RectTransform::of(const engine::GameObject* object) {
  return object ? object->GetComponent<RectTransform>() : nullptr;
}

RectTransform* RectTransform::ensure(engine::GameObject* object) {
  if (!object) return nullptr;
  if (auto* existing = of(object)) return existing;
  return object->AddComponent<RectTransform>();
}

bool RectTransform::finiteVec(glm::vec2 v, const char* field, const engine::Component& self) {
  if (std::isfinite(v.x) && std::isfinite(v.y)) return true;
  engine::Debug::LogError("[RectTransform.{0}] ({1}, {2}) is not a finite value; {3} keeps its {0}", field, v.x,
                          v.y, self.gameObject() ? self.gameObject()->name() : "");
  return false;
}

RectTransform* RectTransform::parentRect() const {
  engine::Transform* t = transform();
  engine::Transform* parent = t ? t->parent() : nullptr;
  return parent ? of(parent->gameObject()) : nullptr;
}

// Anchors 0 and 1 in a 400-wide parent with sizeDelta -20 give a width of 380, and pivot 0.5 puts
// x at -190. Without a parent rectangle the anchors add nothing and sizeDelta is the whole size.
Rect RectTransform::rectWithin(const Rect* parent) const {
  glm::vec2 span = parent ? (anchorMax_ - anchorMin_) * rectSize(*parent) : glm::vec2(0.0f);
  glm::vec2 size = span + sizeDelta_;
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

// Recurses upwards until a parent has no RectTransform, so the cost grows with nesting depth.
Rect RectTransform::rect() const {
  RectTransform* parent = parentRect();
  if (!parent) return rectWithin(nullptr);
  Rect p = parent->rect();
  return rectWithin(&p);
}

glm::vec2 RectTransform::anchorReference(const Rect* parent) const {
  if (!parent) return glm::vec2(0.0f);
  const Rect& p = *parent;
  glm::vec2 lo = rectMin(p) + anchorMin_ * rectSize(p);
  glm::vec2 hi = rectMin(p) + anchorMax_ * rectSize(p);
  // The pivot picks a point between the two anchors: anchors at 100 and 300 with pivot 0.25 give
  // 150.
  return lo + (hi - lo) * pivot_;
}

void RectTransform::adoptTransform() {
  engine::Transform* t = transform();
  if (!t || !hasWritten_) return;
  glm::vec2 local(t->localPosition());
  if (local != written_) {
    // Uses the reference of the last layout, not a fresh one, so a parent resized since then does
    // not distort the move: reference 50 and a new local position of 80 give 30.
    anchoredPosition_ = local - writtenReference_;
    written_ = local;
  }
}

// Gives the value adoptTransform would store without storing it, so a const read already sees
// another writer's move.
glm::vec2 RectTransform::anchoredPosition() const {
  engine::Transform* t = transform();
  if (t && hasWritten_) {
    glm::vec2 local(t->localPosition());
    if (local != written_) return local - writtenReference_;
  }
  return anchoredPosition_;
}

void RectTransform::applyLayout() {
  RectTransform* parent = parentRect();
  if (!parent) return applyLayoutWithin(nullptr);
  Rect p = parent->rect();
  applyLayoutWithin(&p);
}

void RectTransform::applyLayoutWithin(const Rect* parent) {
  engine::Transform* t = transform();
  if (!t) return;
  // Has to run before the local position is overwritten, or a move made by other code would be
  // lost.
  adoptTransform();
  glm::vec2 reference = anchorReference(parent);
  glm::vec2 local = reference + anchoredPosition_;
  glm::vec3 p = t->localPosition();
  t->setLocalPosition({local.x, local.y, p.z});
  written_ = local;
  writtenReference_ = reference;
  hasWritten_ = true;
}

void RectTransform::applyLayoutTree() {
  RectTransform* parent = parentRect();
  if (!parent) return applyLayoutTreeWithin(nullptr);
  Rect p = parent->rect();
  applyLayoutTreeWithin(&p);
}

void RectTransform::applyLayoutTreeWithin(const Rect* parent) {
  applyLayoutWithin(parent);
  Rect own = rectWithin(parent);
  engine::Transform* t = transform();
  // A child without a RectTransform ends the descent on its branch, even if rectangles lie deeper.
  for (int i = 0; i < t->childCount(); ++i)
    if (auto* child = of(t->GetChild(i)->gameObject())) child->applyLayoutTreeWithin(&own);
}

void RectTransform::setAnchorMin(glm::vec2 v) {
  if (!finiteVec(v, "anchorMin", *this)) return;
  adoptTransform();
  anchorMin_ = v;
  applyLayout();
}

void RectTransform::setAnchorMax(glm::vec2 v) {
  if (!finiteVec(v, "anchorMax", *this)) return;
  adoptTransform();
  anchorMax_ = v;
  applyLayout();
}

void RectTransform::setPivot(glm::vec2 v) {
  if (!finiteVec(v, "pivot", *this)) return;
  adoptTransform();
  pivot_ = v;
  applyLayout();
}

void RectTransform::setAnchoredPosition(glm::vec2 v) {
  if (!finiteVec(v, "anchoredPosition", *this)) return;
  adoptTransform();
  anchoredPosition_ = v;
  applyLayout();
}

void RectTransform::setSizeDelta(glm::vec2 v) {
  if (!finiteVec(v, "sizeDelta", *this)) return;
  // No layout follows, because neither the anchor reference nor the anchored position depends on
  // sizeDelta. Children that depend on the size move at their own next layout.
  sizeDelta_ = v;
  Rect r = rect();
  if (r.width < 0 || r.height < 0) {
    engine::Debug::LogWarning("[RectTransform.sizeDelta] {0} is {1}x{2}: a negative size is drawn and hit as empty",
                              gameObject() ? gameObject()->name() : "", r.width, r.height);
  }
}

glm::vec2 RectTransform::offsetMin() const { return anchoredPosition() - sizeDelta_ * pivot_; }
glm::vec2 RectTransform::offsetMax() const { return anchoredPosition() + sizeDelta_ * (glm::vec2(1.0f) - pivot_); }

void RectTransform::setOffsetMin(glm::vec2 v) {
  if (!finiteVec(v, "offsetMin", *this)) return;
  // Moves the lower-left corner and leaves offsetMax where it is. Raising it by 10 with pivot 0.5
  // cuts sizeDelta by 10 and moves the pivot by 5, so the upper side changes by 5 - 5 = 0.
  glm::vec2 offset = v - offsetMin();
  adoptTransform();
  sizeDelta_ -= offset;
  anchoredPosition_ += offset * (glm::vec2(1.0f) - pivot_);
  applyLayout();
}

void RectTransform::setOffsetMax(glm::vec2 v) {
  if (!finiteVec(v, "offsetMax", *this)) return;
  glm::vec2 offset = v - offsetMax();
  adoptTransform();
  sizeDelta_ += offset;
  // The pivot takes its share of the growth, which keeps offsetMin fixed: 20 more with pivot 0.25
  // raises both the position and sizeDelta * pivot by 5.
  anchoredPosition_ += offset * pivot_;
  applyLayout();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  if (!std::isfinite(size)) {
    engine::Debug::LogError("[RectTransform.SetSizeWithCurrentAnchors] {0} is not a finite size", size);
    return;
  }
  int i = static_cast<int>(axis);
  float span = 0;
  if (RectTransform* parent = parentRect()) span = (anchorMax_[i] - anchorMin_[i]) * rectSize(parent->rect())[i];
  glm::vec2 delta = sizeDelta_;
  // sizeDelta is only the part beyond the anchors' span: a size of 150 over a span of 200 stores
  // -50.
  delta[i] = size - span;
  setSizeDelta(delta);
}

std::array<glm::vec3, 4> RectTransform::GetLocalCorners() const {
  Rect r = rect();
  return {glm::vec3(r.x, r.y, 0), glm::vec3(r.x, r.yMax(), 0), glm::vec3(r.xMax(), r.yMax(), 0),
          glm::vec3(r.xMax(), r.y, 0)};
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners() const {
  auto corners = GetLocalCorners();
  glm::mat4 m = transform()->localToWorldMatrix();
  for (auto& c : corners) c = glm::vec3(m * glm::vec4(c, 1.0f));
  return corners;
}

Rect RectTransform::worldRect() const {
  auto c = GetWorldCorners();
  glm::vec2 lo(c[0]), hi(c[0]);
  for (auto& p : c) {
    lo = glm::min(lo, glm::vec2(p));
    hi = glm::max(hi, glm::vec2(p));
  }
  return rectFromMinMax(lo, hi);
}

bool RectTransform::containsWorldPoint(glm::vec2 worldPoint) const {
  glm::mat4 m = transform()->localToWorldMatrix();
  // Solve the xy plane of the rectangle for the point: a degenerate (zero-scale) matrix hits nothing.
  glm::mat2 xy{glm::vec2(m[0]), glm::vec2(m[1])};
  float det = glm::determinant(xy);
  // The negated comparison also rejects a NaN determinant, which a plain "less than" test would
  // let through.
  if (!(std::abs(det) > 1e-12f) || !std::isfinite(det)) return false;
  glm::vec2 local = glm::inverse(xy) * (worldPoint - glm::vec2(m[3]));
  Rect r = rect();
  return !r.empty() && r.contains(local);
}

std::shared_ptr<engine::Component> RectTransform::clone() const {
  auto copy = std::make_shared<RectTransform>(*this);
  return copy;
}

}  // namespace ui
