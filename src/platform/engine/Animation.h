#pragma once

#include <memory>
#include <set>
#include <string>

#include "platform/engine/Component.h"

namespace engine {

class AnimationClip;
struct AnimationEvent;

// Plays one clip on its object on game time and fires the clip's events as the play passes their times:
// each calls the named method of the object's components (AnimationEventMethods). Looping clips fire
// their events on every cycle.
class Animation : public Component {
 public:
  Animation() = default;
  Animation(const Animation& other);

  const std::shared_ptr<AnimationClip>& clip() const { return clip_; }
  void setClip(std::shared_ptr<AnimationClip> clip) { clip_ = std::move(clip); }
  bool playAutomatically = true;
  float speed = 1;

  // Starts the clip from its beginning; false without a clip.
  bool Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  // Seconds into the current cycle.
  float time() const { return static_cast<float>(time_); }
  // Moves the play on by `dt` seconds, firing the events it passes.
  void advance(double dt);

  void OnEnable() override;
  void Update() override;
  std::shared_ptr<Component> clone() const override;

 private:
  // Fires the events with from < time <= to (from < 0 takes in time 0).
  bool fire(double from, double to);
  void fireOne(const AnimationEvent& event);

  std::shared_ptr<AnimationClip> clip_;
  bool playing_ = false;
  double time_ = 0;
  bool atStart_ = false;  // events at time 0 are still due
  std::set<std::string> reported_;  // missing methods already logged
};

}  // namespace engine
