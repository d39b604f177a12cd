#pragma once

#include <array>

#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/EnumNames.h"
#include "platform/ui/Rect.h"

namespace ui {

// The rectangle of a UI object inside its parent's rectangle. Anchors (normalised points of the parent's
// rectangle, min and max) and the pivot (normalised point of this rectangle) place it; anchoredPosition is
// the pivot's offset from the anchor point and sizeDelta how much larger the rectangle is than the
// anchors' span. It keeps the object's Transform local position in step: writing localPosition or the
// world position (a tween, Lua) moves the anchored position along, and a parent that changes size moves
// and stretches the child by its anchors on the next layout.
class RectTransform : public engine::Component {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };
  static constexpr auto kAxisNames = engine::enumNames<Axis>({{"Horizontal", Axis::Horizontal}, {"Vertical", Axis::Vertical}});

  static RectTransform* of(const engine::GameObject* object);
  // The object's RectTransform, added when missing.
  static RectTransform* ensure(engine::GameObject* object);

  glm::vec2 anchorMin() const { return anchorMin_; }
  void setAnchorMin(glm::vec2 v);
  glm::vec2 anchorMax() const { return anchorMax_; }
  void setAnchorMax(glm::vec2 v);
  glm::vec2 pivot() const { return pivot_; }
  // Moves the rectangle so that the new pivot sits where the anchored position says.
  void setPivot(glm::vec2 v);
  glm::vec2 anchoredPosition() const;
  void setAnchoredPosition(glm::vec2 v);
  glm::vec2 sizeDelta() const { return sizeDelta_; }
  void setSizeDelta(glm::vec2 v);
  // The lower-left and upper-right corners relative to the anchors' corners.
  glm::vec2 offsetMin() const;
  void setOffsetMin(glm::vec2 v);
  glm::vec2 offsetMax() const;
  void setOffsetMax(glm::vec2 v);
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  // The rectangle in this object's local space (the pivot at the origin).
  Rect rect() const;
  // Lower-left, upper-left, upper-right, lower-right, in world space.
  std::array<glm::vec3, 4> GetWorldCorners() const;
  std::array<glm::vec3, 4> GetLocalCorners() const;
  // The world corners' bounds in the xy plane (exact without rotation).
  Rect worldRect() const;
  // Whether `worldPoint` (xy, z ignored) lies inside the rectangle.
  bool containsWorldPoint(glm::vec2 worldPoint) const;

  // The parent's RectTransform, nullptr when the parent has none (a canvas root).
  RectTransform* parentRect() const;
  // The rectangle it has inside a parent rectangle (none: no parent rectangle).
  Rect rectWithin(const Rect* parent) const;
  // Writes the local position from the anchored position and the parent's current rectangle.
  void applyLayout();
  // Lays out this object and its descendants, parents first.
  void applyLayoutTree();

  std::shared_ptr<engine::Component> clone() const override;

 private:
  // The point in the parent's space that anchoredPosition is measured from.
  glm::vec2 anchorReference(const Rect* parent) const;
  void applyLayoutWithin(const Rect* parent);
  void applyLayoutTreeWithin(const Rect* parent);
  // Takes over a local position that someone else wrote since the last layout.
  void adoptTransform();
  static bool finiteVec(glm::vec2 v, const char* field, const engine::Component& self);

  glm::vec2 anchorMin_{0.5f};
  glm::vec2 anchorMax_{0.5f};
  glm::vec2 pivot_{0.5f};
  glm::vec2 anchoredPosition_{0.0f};
  glm::vec2 sizeDelta_{100.0f};
  // What the last layout wrote, to tell another writer's local position apart.
  glm::vec2 written_{0.0f};
  glm::vec2 writtenReference_{0.0f};
  bool hasWritten_ = false;
};

}  // namespace ui
