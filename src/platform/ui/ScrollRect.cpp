/*
 * Moves a content rectangle behind a viewport by drag, wheel, glide and spring. The pointer
 * handlers place the content directly, while LateUpdate moves it when no drag is on, measures its
 * speed during one, and reports changes last. The bounds of both rectangles are kept in the
 * viewport's local space in view_ and contentB_; calculateOffset reads these stored values, so
 * updateBounds has to run after anything moves and before an offset is asked for. The prev fields
 * hold what was last reported and also serve as the base for measuring drag speed.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/CloneMap.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/ui/EventData.h"
#include "platform/ui/RectTransform.h"

namespace ui {
namespace {

// How far content follows a drag past its bounds: less and less, never more than the view's size.
float rubberDelta(float overStretching, float viewSize) {
  if (!(viewSize > 0)) return 0;
  // The result approaches viewSize but does not reach it: with a view of 100, an overshoot of 100
  // gives (1 - 1 / 1.55) * 100, about 35.5.
  return (1 - 1 / (std::abs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards `target` reaching it in about `smoothTime`.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // The floor keeps omega finite when the elasticity is 0.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2 / smoothTime;
  float x = omega * dt;
  float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // The step went past the target, so it ends exactly there with zero velocity instead of swinging
  // around it.
  if ((target - current > 0) == (output > target)) {
    output = target;
    velocity = dt > 0 ? (output - target) / dt : 0;
  }
  return output;
}

bool finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

RectTransform* ScrollRect::content() const { return content_.get(); }
void ScrollRect::setContent(RectTransform* content) {
  content_ = engine::refOf(content);
  // The old content's position is no base for the new one, so the next LateUpdate records a fresh
  // base without raising an event or measuring speed.
  hasPrev_ = false;
}

RectTransform* ScrollRect::viewport() const {
  if (auto* v = viewport_.get()) return v;
  return RectTransform::of(gameObject());
}
void ScrollRect::setViewport(RectTransform* viewport) { viewport_ = engine::refOf(viewport); }

void ScrollRect::setElasticity(float seconds) {
  if (!std::isfinite(seconds) || seconds < 0) {
    engine::Debug::LogError("[ScrollRect.elasticity] {0} is not a usable time", seconds);
    return;
  }
  elasticity_ = seconds;
}

void ScrollRect::setDecelerationRate(float rate) {
  if (!std::isfinite(rate)) {
    engine::Debug::LogError("[ScrollRect.decelerationRate] {0} is not a finite rate", rate);
    return;
  }
  // A rate above 1 would make the glide speed up, since LateUpdate multiplies the velocity by a
  // power of it.
  decelerationRate_ = std::clamp(rate, 0.0f, 1.0f);
}

void ScrollRect::setScrollSensitivity(float v) {
  if (std::isfinite(v)) scrollSensitivity_ = v;
}

void ScrollRect::setVelocity(glm::vec2 v) {
  if (!finite(v)) {
    engine::Debug::LogError("[ScrollRect.velocity] ({0}, {1}) is not a finite velocity", v.x, v.y);
    return;
  }
  velocity_ = v;
}

ScrollRect::Bounds ScrollRect::viewBounds() const {
  RectTransform* view = viewport();
  if (!view) return {};
  Rect r = view->rect();
  return {rectMin(r), rectMin(r) + rectSize(r)};
}

ScrollRect::Bounds ScrollRect::contentBounds(const Bounds& viewBox) const {
  RectTransform* c = content();
  RectTransform* view = viewport();
  if (!c || !view) return {};
  // Starts inside out, so that the first corner sets both ends.
  Bounds b{glm::vec2(std::numeric_limits<float>::max()), glm::vec2(std::numeric_limits<float>::lowest())};
  for (const glm::vec3& corner : c->GetWorldCorners()) {
    glm::vec2 local(view->transform()->InverseTransformPoint(corner));
    b.min = glm::min(b.min, local);
    b.max = glm::max(b.max, local);
  }
  // Content smaller than the view behaves as if it filled the view around its pivot.
  glm::vec2 size = b.size(), pivot = c->pivot();
  glm::vec2 position = b.min + size * 0.5f;
  glm::vec2 excess = viewBox.size() - size;
  for (int i = 0; i < 2; ++i) {
    if (excess[i] > 0) {
      // Widening about the pivot keeps the pivot's edge in place: content 40 high with pivot y 1
      // in a view of 100 has its centre lowered by 60 * 0.5 = 30, and its top stays where it was.
      position[i] -= excess[i] * (pivot[i] - 0.5f);
      size[i] = viewBox.size()[i];
    }
  }
  return {position - size * 0.5f, position + size * 0.5f};
}

void ScrollRect::updateBounds() {
  view_ = viewBounds();
  contentB_ = contentBounds(view_);
}

// Returns the correction that brings the content, once moved by `delta`, back to covering the
// view, or zero where it already does. With a view from 0 to 100 and content from 0 to 300, a
// delta of 20 leaves a gap of 20 on the left and gives -20. Disabled axes get no correction.
glm::vec2 ScrollRect::calculateOffset(glm::vec2 delta) const {
  glm::vec2 offset(0.0f);
  if (movementType_ == MovementType::Unrestricted) return offset;
  glm::vec2 lo = contentB_.min + delta, hi = contentB_.max + delta;
  if (horizontal_) {
    if (lo.x > view_.min.x) offset.x = view_.min.x - lo.x;
    else if (hi.x < view_.max.x) offset.x = view_.max.x - hi.x;
  }
  if (vertical_) {
    if (hi.y < view_.max.y) offset.y = view_.max.y - hi.y;
    else if (lo.y > view_.min.y) offset.y = view_.min.y - lo.y;
  }
  return offset;
}

void ScrollRect::setContentAnchoredPosition(glm::vec2 position) {
  RectTransform* c = content();
  if (!c) return;
  glm::vec2 current = c->anchoredPosition();
  if (!horizontal_) position.x = current.x;
  if (!vertical_) position.y = current.y;
  // The bounds are refreshed only after a real move, so that later offsets and the report in the
  // same frame see the new place.
  if (position != current) {
    c->setAnchoredPosition(position);
    updateBounds();
  }
}

bool ScrollRect::screenToViewport(glm::vec2 screen, glm::vec2& local) const {
  RectTransform* view = viewport();
  if (!view || !finite(screen)) return false;
  // The screen position is taken as a world point at z 0.
  local = glm::vec2(view->transform()->InverseTransformPoint(glm::vec3(screen, 0.0f)));
  return finite(local);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  // Pressing stops a running glide at once, even if no drag follows.
  velocity_ = glm::vec2(0.0f);
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left || !isActiveAndEnabled() || !content()) return;
  updateBounds();
  if (!startDragAt(eventData.position)) return;
  dragging_ = true;
}

bool ScrollRect::startDragAt(glm::vec2 screen) {
  if (!screenToViewport(screen, pointerStartLocal_)) return false;
  // OnDrag adds the pointer's travel to this position, so it and the pointer's start must be taken
  // at the same moment.
  contentStartPosition_ = content()->anchoredPosition();
  lastPointer_ = screen;
  dragContent_ = content_;
  dragView_ = engine::refOf(viewport());
  return true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
  if (!dragging_ || eventData.button != PointerEventData::InputButton::Left || !isActiveAndEnabled()) return;
  // A list rebuilt under the finger: the content or viewport went away or changed mid-drag. Without
  // content there is nothing to move; with a new one the drag goes on from where the finger was.
  if (!content()) return;
  if (dragContent_.get() != content() || dragView_.get() != viewport()) {
    updateBounds();
    if (!startDragAt(lastPointer_)) return;
  }
  // Set only after the restart above, which needs the previous event's position.
  lastPointer_ = eventData.position;
  glm::vec2 local;
  if (!screenToViewport(eventData.position, local)) return;
  updateBounds();
  // Computed from the drag's start, not from the last event, so corrections at the bounds do not
  // add up and the content stays under the finger when it returns.
  glm::vec2 position = contentStartPosition_ + (local - pointerStartLocal_);
  glm::vec2 offset = calculateOffset(position - content()->anchoredPosition());
  position += offset;
  // The offset has just put the content on its bound; Elastic gives part of the overshoot back. In
  // a view 100 wide, a finger 100 past the left bound leaves the content about 35.5 past it.
  if (movementType_ == MovementType::Elastic) {
    for (int i = 0; i < 2; ++i)
      if (offset[i] != 0) position[i] -= rubberDelta(offset[i], view_.size()[i]);
  }
  setContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  // The velocity is kept, and LateUpdate turns it into the glide.
  dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& eventData) {
  if (!isActiveAndEnabled() || !content() || !finite(eventData.scrollDelta)) return;
  updateBounds();
  glm::vec2 delta = eventData.scrollDelta;
  delta.y *= -1;
  // With one axis enabled the larger of the two deltas drives it, so a plain vertical wheel also
  // scrolls a horizontal list. This follows the sign flip of y, so a wheel y of 2 becomes an x of
  // -2.
  if (vertical_ && !horizontal_) {
    if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (horizontal_ && !vertical_) {
    if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  glm::vec2 position = content()->anchoredPosition() + delta * scrollSensitivity_;
  // Elastic content may overshoot here; the spring in LateUpdate brings it back.
  if (movementType_ == MovementType::Clamped) position += calculateOffset(position - content()->anchoredPosition());
  setContentAnchoredPosition(position);
  updateBounds();
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content();
  if (!c) return;
  updateBounds();
  float dt = static_cast<float>(engine::Time::unscaledDeltaTime());
  glm::vec2 offset = calculateOffset(glm::vec2(0.0f));
  if (!dragging_ && dt > 0 && (offset != glm::vec2(0.0f) || velocity_ != glm::vec2(0.0f))) {
    glm::vec2 position = c->anchoredPosition();
    for (int i = 0; i < 2; ++i) {
      if (movementType_ == MovementType::Elastic && offset[i] != 0) {
        float speed = velocity_[i];
        // Without inertia the spring takes three times as long, 0.3 instead of 0.1 seconds at the
        // default elasticity.
        float smoothTime = inertia_ ? elasticity_ : elasticity_ * 3;
        position[i] = smoothDamp(position[i], position[i] + offset[i], speed, smoothTime, dt);
        if (std::abs(speed) < 1) speed = 0;
        velocity_[i] = speed;
      } else if (inertia_) {
        // Raising the rate to dt makes the decay independent of the frame rate: at 0.135, two
        // half-second steps keep about 0.367 each, which is again 0.135 for the whole second.
        velocity_[i] *= std::pow(decelerationRate_, dt);
        // Speeds below 1 unit per second are cut to zero, as the decay alone would take very long
        // to get there.
        if (std::abs(velocity_[i]) < 1) velocity_[i] = 0;
        position[i] += velocity_[i] * dt;
      } else {
        velocity_[i] = 0;
      }
    }
    if (movementType_ == MovementType::Clamped) position += calculateOffset(position - c->anchoredPosition());
    setContentAnchoredPosition(position);
  }
  if (dragging_ && inertia_ && dt > 0 && hasPrev_) {
    glm::vec2 newVelocity = (c->anchoredPosition() - prevPosition_) / dt;
    // Blends towards the measured speed to even out jerky input: a frame of 0.02 seconds takes
    // over 20% of the difference, one of 0.1 or longer all of it.
    velocity_ = velocity_ + (newVelocity - velocity_) * std::min(1.0f, dt * 10);
  }
  reportIfChanged();
}

void ScrollRect::reportIfChanged() {
  RectTransform* c = content();
  if (!c) return;
  glm::vec2 position = c->anchoredPosition();
  if (hasPrev_ && view_ == prevView_ && contentB_ == prevContent_ && position == prevPosition_) return;
  bool first = !hasPrev_;
  prevView_ = view_;
  prevContent_ = contentB_;
  prevPosition_ = position;
  // The new state is stored before the listeners run, so a move made by a listener still differs
  // from it and is reported on the next LateUpdate.
  hasPrev_ = true;
  if (!first) onValueChanged_.Invoke(normalizedPosition());
}

glm::vec2 ScrollRect::normalizedPosition() const {
  Bounds view = viewBounds();
  Bounds content = contentBounds(view);
  glm::vec2 out(0.0f);
  for (int i = 0; i < 2; ++i) {
    float hidden = content.size()[i] - view.size()[i];
    // Nothing is hidden, so there is no range to divide by and the answer is one end or the other.
    if (hidden <= 0.001f) {
      out[i] = view.min[i] > content.min[i] ? 1.0f : 0.0f;
    } else {
      // With a view from 0 to 100 and content from -50 to 250, 200 is hidden and the result is 50
      // / 200 = 0.25.
      out[i] = (view.min[i] - content.min[i]) / hidden;
    }
  }
  return out;
}

void ScrollRect::setNormalizedAxis(float value, int axis) {
  RectTransform* c = content();
  if (!c) return;
  if (!std::isfinite(value)) {
    engine::Debug::LogError("[ScrollRect.normalizedPosition] {0} is not a finite position", value);
    return;
  }
  updateBounds();
  float hidden = contentB_.size()[axis] - view_.size()[axis];
  // The reverse of normalizedPosition: 0.25 of 200 hidden puts the content's lower end 50 below
  // the view's. Values outside 0 to 1 are not clamped, and a disabled axis is moved too.
  float targetMin = view_.min[axis] - value * hidden;
  glm::vec2 position = c->anchoredPosition();
  float wanted = position[axis] + targetMin - contentB_.min[axis];
  // Differences up to 0.01 are ignored, which leaves a running glide alone.
  if (std::abs(position[axis] - wanted) > 0.01f) {
    position[axis] = wanted;
    c->setAnchoredPosition(position);
    velocity_[axis] = 0;
    updateBounds();
  }
}

void ScrollRect::setNormalizedPosition(glm::vec2 position) {
  setNormalizedAxis(position.x, 0);
  setNormalizedAxis(position.y, 1);
}
void ScrollRect::setHorizontalNormalizedPosition(float v) { setNormalizedAxis(v, 0); }
void ScrollRect::setVerticalNormalizedPosition(float v) { setNormalizedAxis(v, 1); }

void ScrollRect::Awake() {
  // A reference already set in code wins over the path.
  if (!content_ && contentPath_.set())
    if (auto* go = contentPath_.resolve(*gameObject(), "content")) content_ = engine::refOf(RectTransform::of(go));
  if (!viewport_ && viewportPath_.set())
    if (auto* go = viewportPath_.resolve(*gameObject(), "viewport")) viewport_ = engine::refOf(RectTransform::of(go));
}

void ScrollRect::OnEnable() { hasPrev_ = false; }

void ScrollRect::OnDisable() {
  // Ends the drag and the glide here, so neither resumes when the component is enabled again.
  dragging_ = false;
  velocity_ = glm::vec2(0.0f);
}

void ScrollRect::remapReferences(const engine::CloneMap& map) {
  content_ = map.map(content_);
  viewport_ = map.map(viewport_);
}

}  // namespace ui
