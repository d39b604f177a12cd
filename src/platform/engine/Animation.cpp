/*
 * Moves a clip's play time on each frame and fires the events in the span just passed. Update
 * scales the frame time by speed and hands it to advance, which splits the span at the clip's end
 * and gives each part to fire. Event methods run in the middle of this and may stop the play, swap
 * the clip or destroy the component, so fire returns false to make advance leave the state alone.
 */
#include "platform/engine/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/AnimationClip.h"
#include "platform/engine/AnimationEventMethods.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace engine {

// Play state is left out, so a copy starts stopped at time 0.
Animation::Animation(const Animation& other)
    : Component(other), playAutomatically(other.playAutomatically), speed(other.speed), clip_(other.clip_) {}

std::shared_ptr<Component> Animation::clone() const { return std::make_shared<Animation>(*this); }

bool Animation::Play() {
  if (!clip_) return false;
  playing_ = true;
  time_ = 0;
  atStart_ = true;
  return true;
}

void Animation::Stop() {
  playing_ = false;
  time_ = 0;
}

void Animation::OnEnable() {
  if (playAutomatically) Play();
}

void Animation::Update() {
  if (playing_) advance(Time::deltaTime() * (std::isfinite(speed) ? speed : 0.0f));
}

void Animation::fireOne(const AnimationEvent& event) {
  if (AnimationEventMethods::invoke(*gameObject(), event) || reported_.contains(event.functionName)) return;
  reported_.insert(event.functionName);
  Debug::LogError("[Animation] {0}: no component on {1} has the method {2} that clip {3} calls", gameObject()->name(),
                  gameObject()->name(), event.functionName, clip_->name());
}

bool Animation::fire(double from, double to) {
  auto keep = clip_;  // an event may replace or drop the clip
  for (const AnimationEvent& e : keep->events()) {
    // Relies on the time order that setEvents keeps.
    if (e.time > to) break;
    if (e.time > from || (atStart_ && e.time <= 0 && from <= 0)) {
      fireOne(e);
      if (destroyed() || !playing_ || clip_ != keep) return false;
    }
  }
  return true;
}

void Animation::advance(double dt) {
  // Written as !(dt >= 0) so that NaN is refused along with negative steps.
  if (!playing_ || !clip_ || !(dt >= 0)) return;
  const double length = std::isfinite(clip_->length) && clip_->length > 0 ? clip_->length : 0.0;
  // Starting at -1 lets an event at time 0 pass the strict "later than from" test.
  double from = atStart_ ? -1.0 : time_;
  double to = time_ + dt;
  if (to < length || (!clip_->loop && length == 0 && to <= 0)) {
    bool go = fire(from, to);
    atStart_ = false;
    if (go) time_ = to;
    return;
  }
  // The end of the clip: fire up to it, then loop once into the next cycle or stop.
  if (!fire(from, length)) return;
  atStart_ = false;
  if (!clip_->loop || length == 0) {
    playing_ = false;
    time_ = length;
    return;
  }
  // With length 1, time 0.9 and dt 0.3, events in 0.9..1 fire first, then time becomes 0.2 and
  // those from 0 to 0.2 fire.
  time_ = std::fmod(to - length, length);
  atStart_ = true;
  if (fire(-1.0, time_)) atStart_ = false;
}

}  // namespace engine
