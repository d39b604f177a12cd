#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tweener.h"

namespace tween {

// The tween library: makes tweens, advances them once per frame (a frame hook that it adds on first use),
// and stops them by target or all at once. Game-time tweens follow Time::deltaTime (the time scale),
// unscaled ones Time::unscaledDeltaTime. A tween begins on the frame it is made in and is dropped once it
// completes or is killed. Bad arguments (no target, a non-finite value, a negative or non-finite duration)
// are logged and give an inert tween that never runs, so chained settings stay safe. Main thread only.
class Tweens {
 public:
  static std::shared_ptr<Tweener> Scale(engine::Transform* target, const glm::vec3& to, double duration);
  static std::shared_ptr<Tweener> Scale(engine::Transform* target, float to, double duration);
  // World rotation to `eulerDegrees`.
  static std::shared_ptr<Tweener> Rotate(engine::Transform* target, const glm::vec3& eulerDegrees, double duration,
                                         RotateMode mode = RotateMode::Fast);
  static std::shared_ptr<Tweener> LocalRotate(engine::Transform* target, const glm::vec3& eulerDegrees,
                                              double duration, RotateMode mode = RotateMode::Fast);
  static std::shared_ptr<Sequence> NewSequence();

  // Kills every tween whose target is `target`, or a component of the scene object `target` (jumping
  // each to its end first when `complete`); the number killed.
  static int Kill(const engine::Object* target, bool complete = false);
  static int KillAll(bool complete = false);
  // Forgets every tween without completing it or calling back, and removes the frame hook unless
  // `keepHost` (it comes back with the next tween).
  static void Reset(bool keepHost = false);

  // Tweens that run on their own (not inside a sequence) and are not finished.
  static int activeCount();
  static std::vector<std::shared_ptr<Tween>> TweensOf(const engine::Object* target);
  static bool hostInstalled();

  // Advances every running tween; the frame hook calls it with the frame's times.
  static void update(double deltaTime, double unscaledDeltaTime);

 private:
  friend class Sequence;
  static std::shared_ptr<Tweener> make(const char* operation, engine::Transform* target, Property property,
                                       const glm::vec3& to, double duration, RotateMode mode);
  // A tween taken into a sequence leaves the library's own list.
  static void adopt(const Tween& tween);
};

}  // namespace tween
