#include "platform/tween/Sequence.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Debug.h"
#include "platform/tween/Tweens.h"

namespace tween {

bool Sequence::add(double at, const std::shared_ptr<Tween>& tween, const char* operation) {
  if (!tween || tween.get() == this) {
    engine::Debug::LogError("[Sequence.{0}] no tween to add", operation);
    return false;
  }
  if (tween->inSequence_ || tween->started_ || tween->killed_ || tween->clock_ > 0) {
    engine::Debug::LogError("[Sequence.{0}] the tween already runs (or ran) on its own or in a sequence", operation);
    return false;
  }
  if (started_) {
    engine::Debug::LogError("[Sequence.{0}] the sequence has already started", operation);
    return false;
  }
  if (tween->loops_ < 0) {
    engine::Debug::LogWarning("[Sequence.{0}] an endless tween plays once inside a sequence", operation);
    tween->loops_ = 1;
  }
  Tweens::adopt(*tween);
  tween->inSequence_ = true;
  // Its delay becomes a gap before it on the timeline.
  const double start = at + tween->delay_;
  tween->delay_ = 0;
  items_.push_back({tween, start});
  lastStart_ = start;
  duration_ = std::max(duration_, start + tween->fullDuration());
  if (!hasTarget_ && tween->hasTarget_) {
    target_ = tween->target_;
    hasTarget_ = true;
  }
  return true;
}

Sequence& Sequence::Append(const std::shared_ptr<Tween>& tween) {
  add(duration_, tween, "Append");
  return *this;
}

Sequence& Sequence::Join(const std::shared_ptr<Tween>& tween) {
  add(lastStart_, tween, "Join");
  return *this;
}

Sequence& Sequence::Insert(double at, const std::shared_ptr<Tween>& tween) {
  if (!std::isfinite(at) || at < 0) {
    engine::Debug::LogError("[Sequence.Insert] a time on the timeline must be finite and not negative: {0}", at);
    return *this;
  }
  add(at, tween, "Insert");
  return *this;
}

Sequence& Sequence::AppendInterval(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) {
    engine::Debug::LogError("[Sequence.AppendInterval] an interval must be finite and not negative: {0}", seconds);
    return *this;
  }
  duration_ += seconds;
  return *this;
}

void Sequence::render(double position, bool forward) {
  (void)forward;
  const double p = duration() > 0 ? duration() * evaluate(ease(), static_cast<float>(position / duration())) : 0;
  const bool back = p < lastPosition_;
  auto show = [p, back](Item& item) {
    // Ahead of the position a tween is left alone, except that going back rewinds one already reached.
    if (p < item.start && !(back && item.reached)) return;
    item.reached = true;
    item.tween->clock_ = std::clamp(p - item.start, 0.0, item.tween->fullDuration());
    item.tween->goTo(item.tween->clock_);
  };
  // Moving on, earlier tweens settle first so later ones on the same property win; moving back, the reverse.
  if (!back) {
    for (Item& item : items_) show(item);
  } else {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) show(*it);
  }
  lastPosition_ = p;
}

bool Sequence::targetLost() const {
  // Only once nothing is left to animate: one destroyed object does not stop the others' animation.
  return !items_.empty() &&
         std::all_of(items_.begin(), items_.end(), [](const Item& i) { return i.tween->targetLost(); });
}

}  // namespace tween
