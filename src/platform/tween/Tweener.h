#pragma once

#include <glm/glm.hpp>

#include "platform/engine/Transform.h"
#include "platform/tween/Tween.h"

namespace tween {

// What a Tweener changes on its Transform.
enum class Property { LocalScale, Rotation, LocalRotation };

// How a rotation reaches its end angles (degrees, per axis).
enum class RotateMode {
  Fast,           // the short way round: each axis turns at most 180 degrees
  FastBeyond360,  // exactly from the start angles to the end angles, so 0 to 720 turns twice
};
inline constexpr auto kRotateModeNames =
    engine::enumNames<RotateMode>({{"Fast", RotateMode::Fast}, {"FastBeyond360", RotateMode::FastBeyond360}});

// A tween of one Transform property from its value when the tween starts (after the delay) to an end value.
class Tweener : public Tween {
 public:
  Tweener(engine::Transform* target, Property property, const glm::vec3& end, double duration,
          RotateMode mode = RotateMode::Fast);

  Property property() const { return property_; }
  glm::vec3 endValue() const { return end_; }

 protected:
  void render(double position, bool forward) override;
  bool targetLost() const override { return !transform_; }

 private:
  void capture(engine::Transform& t);

  engine::Ref<engine::Transform> transform_;
  Property property_;
  glm::vec3 end_;
  RotateMode mode_;
  bool captured_ = false;
  glm::vec3 start_{0.0f}, change_{0.0f};
};

}  // namespace tween
