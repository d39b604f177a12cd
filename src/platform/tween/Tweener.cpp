/*
 * Animates a Transform's scale or rotation between the value it has at the first render and a
 * given end. render calls capture once, then writes the start plus the eased share of the change,
 * so later loops reuse the same start.
 */
#include "platform/tween/Tweener.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

namespace tween {
namespace {

// The turn from `from` to `to` degrees that is at most half a turn (+180 rather than -180).
float shortTurn(float from, float to) {
  // From 350 to 10, fmod leaves -340 and adding 360 gives 20.
  float turn = std::fmod(to - from, 360.0f);
  if (turn > 180.0f) turn -= 360.0f;
  if (turn <= -180.0f) turn += 360.0f;
  return turn;
}

glm::vec3 worldEuler(const engine::Transform& t) { return glm::degrees(glm::eulerAngles(t.rotation())); }

}  // namespace

Tweener::Tweener(engine::Transform* target, Property property, const glm::vec3& end, double duration,
                 RotateMode mode)
    : Tween(duration), transform_(engine::refOf(target)), property_(property), end_(end), mode_(mode) {
  SetTarget(target);
}

void Tweener::capture(engine::Transform& t) {
  captured_ = true;
  switch (property_) {
    case Property::LocalScale: start_ = t.localScale(); break;
    case Property::Rotation: start_ = worldEuler(t); break;
    case Property::LocalRotation: start_ = t.localEulerAngles(); break;
  }
  // FastBeyond360 keeps full turns: 0 to 720 is a change of 720, where shortTurn would give 0.
  if (property_ == Property::LocalScale || mode_ == RotateMode::FastBeyond360) {
    change_ = end_ - start_;
  } else {
    change_ = {shortTurn(start_.x, end_.x), shortTurn(start_.y, end_.y), shortTurn(start_.z, end_.z)};
  }
}

// goTo has already mirrored position for a backward pass, so forward is not needed.
void Tweener::render(double position, bool forward) {
  (void)forward;
  engine::Transform* t = transform_.get();
  if (!t) return;
  if (!captured_) capture(*t);
  // A zero duration shows the end value at once and avoids dividing by zero.
  const float progress = duration() > 0 ? static_cast<float>(position / duration()) : 1.0f;
  const glm::vec3 value = start_ + change_ * evaluate(ease(), progress);
  switch (property_) {
    case Property::LocalScale: t->setLocalScale(value); break;
    case Property::Rotation: t->setRotation(glm::quat(glm::radians(value))); break;
    case Property::LocalRotation: t->setLocalEulerAngles(value); break;
  }
}

}  // namespace tween
