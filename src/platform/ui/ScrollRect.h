#pragma once

#include <glm/vec2.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/EnumNames.h"
#include "platform/engine/Object.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/ObjectPath.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Signal.h"

namespace ui {

class RectTransform;

// A scroll view: dragging moves its content inside the viewport along the enabled axes; released, the
// content glides on (inertia, slowing by decelerationRate per second) and, past its bounds, springs
// back (Elastic, in about `elasticity` seconds), stops at them (Clamped) or goes on (Unrestricted).
// onValueChanged reports the normalized position whenever the content or the bounds move.
class ScrollRect : public engine::Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
  static constexpr auto kMovementTypeNames = engine::enumNames<MovementType>(
      {{"Unrestricted", MovementType::Unrestricted}, {"Elastic", MovementType::Elastic}, {"Clamped", MovementType::Clamped}});

  RectTransform* content() const;
  void setContent(RectTransform* content);
  // The visible area; its own rectangle when unset.
  RectTransform* viewport() const;
  void setViewport(RectTransform* viewport);
  // As a document names them, resolved at Awake.
  void setContentPath(std::string path) { contentPath_.path = std::move(path); }
  void setViewportPath(std::string path) { viewportPath_.path = std::move(path); }
  bool horizontal() const { return horizontal_; }
  void setHorizontal(bool v) { horizontal_ = v; }
  bool vertical() const { return vertical_; }
  void setVertical(bool v) { vertical_ = v; }
  MovementType movementType() const { return movementType_; }
  void setMovementType(MovementType t) { movementType_ = t; }
  float elasticity() const { return elasticity_; }
  void setElasticity(float seconds);
  bool inertia() const { return inertia_; }
  void setInertia(bool v) { inertia_ = v; }
  // The share of velocity left after a second (0 to 1).
  float decelerationRate() const { return decelerationRate_; }
  void setDecelerationRate(float rate);
  float scrollSensitivity() const { return scrollSensitivity_; }
  void setScrollSensitivity(float v);

  // Content units per second.
  glm::vec2 velocity() const { return velocity_; }
  void setVelocity(glm::vec2 v);
  // 0 to 1 along each axis: (0, 0) shows the content's lower-left end, (1, 1) its upper-right end.
  glm::vec2 normalizedPosition() const;
  void setNormalizedPosition(glm::vec2 position);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  void setHorizontalNormalizedPosition(float v);
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void setVerticalNormalizedPosition(float v);
  bool isDragging() const { return dragging_; }
  void StopMovement() { velocity_ = glm::vec2(0.0f); }

  Signal<glm::vec2>& onValueChanged() { return onValueChanged_; }

  void OnInitializePotentialDrag(PointerEventData& eventData) override;
  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;
  void OnScroll(PointerEventData& eventData) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void remapReferences(const engine::CloneMap& map) override;

 private:
  struct Bounds {
    glm::vec2 min{0.0f}, max{0.0f};
    glm::vec2 size() const { return max - min; }
    friend bool operator==(const Bounds&, const Bounds&) = default;
  };
  void updateBounds();
  Bounds viewBounds() const;
  // The content's bounds in the viewport's space, widened to `view` where it is smaller.
  Bounds contentBounds(const Bounds& view) const;
  glm::vec2 calculateOffset(glm::vec2 delta) const;
  void setContentAnchoredPosition(glm::vec2 position);
  bool screenToViewport(glm::vec2 screen, glm::vec2& local) const;
  // Takes the pointer at `screen` and the content where it is as the drag's starting point.
  bool startDragAt(glm::vec2 screen);
  void setNormalizedAxis(float value, int axis);
  void reportIfChanged();

  engine::Ref<RectTransform> content_;
  engine::Ref<RectTransform> viewport_;
  ObjectPath contentPath_, viewportPath_;
  bool horizontal_ = true;
  bool vertical_ = true;
  MovementType movementType_ = MovementType::Elastic;
  float elasticity_ = 0.1f;
  bool inertia_ = true;
  float decelerationRate_ = 0.135f;
  float scrollSensitivity_ = 1.0f;
  Signal<glm::vec2> onValueChanged_;

  glm::vec2 velocity_{0.0f};
  bool dragging_ = false;
  glm::vec2 pointerStartLocal_{0.0f};
  glm::vec2 contentStartPosition_{0.0f};
  glm::vec2 lastPointer_{0.0f};
  engine::Ref<RectTransform> dragContent_, dragView_;
  Bounds view_, contentB_;
  Bounds prevView_, prevContent_;
  glm::vec2 prevPosition_{0.0f};
  bool hasPrev_ = false;
};

}  // namespace ui
