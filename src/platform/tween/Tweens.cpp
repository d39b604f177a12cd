/*
 * Keeps one shared list of running tweens and steps it once per frame. The factories go through
 * make, which checks the arguments and passes a good tween to start; start adds the frame hook if
 * there is none and lists the tween. On each frame update advances a copy of the list and then
 * erases what has ended. Because callbacks can add, kill or adopt tweens while a loop runs, the
 * loops that may trigger them work on copies.
 */
#include "platform/tween/Tweens.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Debug.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/Time.h"

namespace tween {
namespace {

struct Library {
  std::vector<std::shared_ptr<Tween>> running;  // the tweens that run on their own, in creation order
  int hookId = 0;
};

Library& library() {
  static Library l;
  return l;
}

// A hookId of 0 means no hook is installed, so repeated calls add just one. Reset puts the 0 back
// when it removes the hook, and the next start installs it again.
void installHost() {
  Library& l = library();
  if (l.hookId == 0)
    l.hookId = engine::FrameHooks::add([] { Tweens::update(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime()); });
}

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The list shares ownership, so a tween keeps running even when the caller drops the returned
// pointer.
template <class T>
std::shared_ptr<T> start(std::shared_ptr<T> tween) {
  installHost();
  library().running.push_back(tween);
  return tween;
}

}  // namespace

// The operation name is used in the log message alone. A duration of 0 passes the checks.
std::shared_ptr<Tweener> Tweens::make(const char* operation, engine::Transform* target, Property property,
                                      const glm::vec3& to, double duration, RotateMode mode) {
  const char* fault = nullptr;
  if (!target) fault = "no target";
  else if (!finite(to)) fault = "an end value that is not finite";
  else if (!std::isfinite(duration) || duration < 0) fault = "a duration that is negative or not finite";
  if (fault) {
    engine::Debug::LogError("[Tweens.{0}] {1} ({2}, {3}, {4} over {5} s): the tween does not run", operation, fault,
                            to.x, to.y, to.z, duration);
    // The rejected end value and duration are replaced by zeros so that they don't enter the
    // tween. It is marked killed and skips start, so it is not listed and installs no hook.
    auto inert = std::make_shared<Tweener>(target, property, glm::vec3(0.0f), 0.0, mode);
    inert->killed_ = true;
    return inert;
  }
  return start(std::make_shared<Tweener>(target, property, to, duration, mode));
}

std::shared_ptr<Tweener> Tweens::Scale(engine::Transform* target, const glm::vec3& to, double duration) {
  return make("Scale", target, Property::LocalScale, to, duration, RotateMode::Fast);
}

std::shared_ptr<Tweener> Tweens::Scale(engine::Transform* target, float to, double duration) {
  return make("Scale", target, Property::LocalScale, glm::vec3(to), duration, RotateMode::Fast);
}

std::shared_ptr<Tweener> Tweens::Rotate(engine::Transform* target, const glm::vec3& eulerDegrees, double duration,
                                        RotateMode mode) {
  return make("Rotate", target, Property::Rotation, eulerDegrees, duration, mode);
}

std::shared_ptr<Tweener> Tweens::LocalRotate(engine::Transform* target, const glm::vec3& eulerDegrees,
                                             double duration, RotateMode mode) {
  return make("LocalRotate", target, Property::LocalRotation, eulerDegrees, duration, mode);
}

std::shared_ptr<Sequence> Tweens::NewSequence() { return start(std::make_shared<Sequence>()); }

// Matches by address, as the caller has just a reference. Erasing gives up the list's share of
// ownership, so the caller must hold another share for the tween to survive.
void Tweens::adopt(const Tween& tween) {
  std::erase_if(library().running, [&](const std::shared_ptr<Tween>& t) { return t.get() == &tween; });
}

int Tweens::Kill(const engine::Object* target, bool complete) {
  int killed = 0;
  // TweensOf returns its own vector of owning pointers, so callbacks can change the running list
  // during this loop. Nothing is erased here; the next update sweeps out the inactive entries.
  for (const auto& t : TweensOf(target)) {
    t->Kill(complete);
    ++killed;
  }
  return killed;
}

int Tweens::KillAll(bool complete) {
  // Callbacks may start new tweens: those are not part of this kill.
  std::vector<std::shared_ptr<Tween>> all = library().running;
  int killed = 0;
  for (const auto& t : all) {
    // A callback from an earlier kill in this loop may have ended this tween already; it is then
    // neither killed again nor counted.
    if (!t->active()) continue;
    t->Kill(complete);
    ++killed;
  }
  std::erase_if(library().running, [](const std::shared_ptr<Tween>& t) { return !t->active(); });
  return killed;
}

void Tweens::Reset(bool keepHost) {
  Library& l = library();
  for (const auto& t : l.running) t->killed_ = true;  // stale handles stay inert; no callbacks
  l.running.clear();
  if (!keepHost && l.hookId != 0) {
    engine::FrameHooks::remove(l.hookId);
    l.hookId = 0;
  }
}

// Ended tweens can stay listed until the next sweep, so the size of the list could be too high.
int Tweens::activeCount() {
  const auto& running = library().running;
  return static_cast<int>(std::count_if(running.begin(), running.end(), [](const auto& t) { return t->active(); }));
}

std::vector<std::shared_ptr<Tween>> Tweens::TweensOf(const engine::Object* target) {
  std::vector<std::shared_ptr<Tween>> found;
  if (!target) return found;
  for (const auto& t : library().running)
    if (t->active() && t->hasTarget(target)) found.push_back(t);
  return found;
}

bool Tweens::hostInstalled() { return library().hookId != 0; }

void Tweens::update(double deltaTime, double unscaledDeltaTime) {
  // Tweens made by callbacks during this pass begin on the next frame.
  std::vector<std::shared_ptr<Tween>> now = library().running;
  for (const auto& t : now)
    if (!t->inSequence()) t->advance(t->unscaledTime() ? unscaledDeltaTime : deltaTime);
  // Erasing waits until the pass is over, so it also catches tweens that a callback ended after
  // their own turn.
  std::erase_if(library().running, [](const std::shared_ptr<Tween>& t) { return !t->active(); });
}

}  // namespace tween
