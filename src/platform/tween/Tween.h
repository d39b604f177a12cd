#pragma once

#include <functional>
#include <memory>

#include "platform/engine/EnumNames.h"
#include "platform/engine/Object.h"
#include "platform/tween/Ease.h"

namespace tween {

enum class LoopType {
  Restart,  // every loop runs from the start to the end
  Yoyo,     // every second loop runs back from the end to the start
};
inline constexpr auto kLoopTypeNames = engine::enumNames<LoopType>({{"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo}});

class Sequence;

// One running animation: a property change on a target (Tweener) or a timeline of them (Sequence).
// Made by Tweens (Scale, Rotate, NewSequence) and advanced once per frame by the library: it waits its
// delay, then plays its loops, then completes and is killed. Settings are chained right after creation:
//
//   tween::Tweens::Scale(t, glm::vec3(0.95f), 0.1).SetEase(tween::Ease::OutCubic).SetUnscaledTime(true);
//
// A killed tween never changes its target again; a tween whose target is destroyed is killed on its next
// frame. Main thread only.
class Tween : public std::enable_shared_from_this<Tween> {
 public:
  virtual ~Tween() = default;
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  Tween& SetEase(Ease ease);
  // `loops` passes (-1: endless; 0 counts as 1).
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetDelay(double seconds);
  // Unscaled time ignores the game's time scale (a paused game's buttons still animate).
  Tween& SetUnscaledTime(bool unscaled);
  // Kill by target finds the tween under this object, or under the scene object it belongs to (a sequence
  // takes its first tween's target).
  Tween& SetTarget(const engine::Object* target);
  Tween& OnComplete(std::function<void()> callback);
  Tween& OnKill(std::function<void()> callback);

  // Jumps to the end (the last loop's end; an endless tween: the end of one forward pass) and completes.
  void Complete();
  // Stops for good, first jumping to the end when `complete`.
  void Kill(bool complete = false);

  bool active() const { return !killed_; }
  bool isComplete() const { return complete_; }
  bool unscaledTime() const { return unscaled_; }
  Ease ease() const { return ease_; }
  int loops() const { return loops_; }
  double delay() const { return delay_; }
  // One pass, without delay or loops.
  double duration() const { return duration_; }
  // Every pass (infinity when endless).
  double fullDuration() const;
  // The target, or nullptr when it has none or it is gone.
  engine::Object* target() const { return target_.get(); }
  // Whether `object` is the target, or the scene object whose component the target is.
  bool hasTarget(const engine::Object* object) const;
  bool inSequence() const { return inSequence_; }

 protected:
  explicit Tween(double duration) : duration_(duration) {}

  // Shows the state `position` seconds into one pass (0..duration), running forwards or backwards.
  virtual void render(double position, bool forward) = 0;
  // Whether what the tween changes is gone (it then stops): by default, a target it was given.
  virtual bool targetLost() const { return hasTarget_ && !target_; }

 private:
  friend class Sequence;
  friend class Tweens;

  // Moves to `elapsed` seconds after the delay; fires the completion when the last pass ends.
  void goTo(double elapsed);
  // Advances by `dt` seconds of its clock; false once it is finished (complete or killed).
  bool advance(double dt);
  void finishKill();

  double duration_;
  Ease ease_ = Ease::Linear;
  int loops_ = 1;
  LoopType loopType_ = LoopType::Restart;
  double delay_ = 0;
  bool unscaled_ = false;
  engine::Ref<engine::Object> target_;
  bool hasTarget_ = false;
  std::function<void()> onComplete_, onKill_;

  double clock_ = 0;  // seconds since it began, delay included
  bool started_ = false;
  int shownPass_ = 0;  // the pass rendered last
  bool complete_ = false;
  bool killed_ = false;
  bool inSequence_ = false;
};

}  // namespace tween
