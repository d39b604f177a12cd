#include "platform/tween/Tween.h"

#include <cmath>
#include <limits>

#include "platform/engine/Component.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"

namespace tween {
namespace {

// Frame times add up in steps that are not exact in binary (ten steps of 0.1 s fall short of 1 s by a
// rounding error): a position this close to an edge counts as on it.
constexpr double kEdge = 1e-9;

}  // namespace

Tween& Tween::SetEase(Ease ease) {
  ease_ = ease;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  loops_ = loops < 0 ? -1 : std::max(1, loops);
  loopType_ = type;
  return *this;
}

Tween& Tween::SetDelay(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) {
    engine::Debug::LogError("[Tween.SetDelay] a delay must be a finite number of seconds, not {0}", seconds);
    return *this;
  }
  delay_ = seconds;
  return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
  unscaled_ = unscaled;
  return *this;
}

Tween& Tween::SetTarget(const engine::Object* target) {
  target_ = target ? engine::refOf(const_cast<engine::Object*>(target)) : engine::Ref<engine::Object>();
  hasTarget_ = target != nullptr;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  onComplete_ = std::move(callback);
  return *this;
}

Tween& Tween::OnKill(std::function<void()> callback) {
  onKill_ = std::move(callback);
  return *this;
}

double Tween::fullDuration() const {
  if (loops_ < 0) return duration_ > 0 ? std::numeric_limits<double>::infinity() : 0;
  return duration_ * loops_;
}

bool Tween::hasTarget(const engine::Object* object) const {
  const engine::Object* mine = hasTarget_ ? target_.get() : nullptr;
  if (!object || !mine) return false;
  if (mine == object) return true;
  // A scene object stands for its components: killing a button's object stops its Transform's tweens.
  const auto* component = dynamic_cast<const engine::Component*>(mine);
  return component && component->gameObject() == object;
}

void Tween::goTo(double elapsed) {
  const double full = fullDuration();
  const bool ends = std::isfinite(full);
  elapsed = std::max(0.0, elapsed);
  if (ends && elapsed >= full - kEdge) elapsed = full;
  int pass = 0;
  double within = duration_;
  if (duration_ > 0 && !(ends && elapsed >= full)) {
    pass = static_cast<int>(std::floor((elapsed + kEdge) / duration_));
    within = std::max(0.0, elapsed - pass * duration_);
  } else if (ends) {
    pass = std::max(1, loops_) - 1;
  }
  auto forwardIn = [this](int p) { return loopType_ != LoopType::Yoyo || p % 2 == 0; };
  auto at = [this, &forwardIn](int p, double w) { return forwardIn(p) ? w : duration_ - w; };

  if (started_ && pass != shownPass_) {
    // Crossing into another pass: finish the one shown so far, so every value and callback of its end
    // (or, going back, of its beginning) is seen.
    double edge = pass > shownPass_ ? duration_ : 0.0;
    render(at(shownPass_, edge), forwardIn(shownPass_));
  }
  started_ = true;
  shownPass_ = pass;
  render(at(pass, within), forwardIn(pass));

  const bool nowComplete = ends && elapsed >= full;
  if (nowComplete && !complete_) {
    complete_ = true;
    if (onComplete_) onComplete_();
  } else if (!nowComplete) {
    complete_ = false;  // a sequence playing backwards takes its tweens back from their end
  }
}

bool Tween::advance(double dt) {
  if (killed_) return false;
  if (targetLost()) {
    finishKill();
    return false;
  }
  clock_ += dt;
  if (clock_ < delay_) return true;
  goTo(clock_ - delay_);
  if (killed_) return false;  // its completion callback killed it
  if (complete_) {
    finishKill();
    return false;
  }
  return true;
}

void Tween::Complete() {
  if (killed_) return;
  if (inSequence_) {
    engine::Debug::LogError("[Tween.Complete] a tween inside a sequence completes with its sequence");
    return;
  }
  if (std::isfinite(fullDuration())) {
    clock_ = delay_ + fullDuration();
    goTo(fullDuration());
  } else {
    // An endless tween has no last loop: show the end of a forward pass.
    render(duration_, true);
    started_ = true;
    complete_ = true;
    if (onComplete_) onComplete_();
  }
  finishKill();
}

void Tween::Kill(bool complete) {
  if (killed_) return;
  if (inSequence_) {
    engine::Debug::LogError("[Tween.Kill] a tween inside a sequence is killed with its sequence");
    return;
  }
  if (complete) Complete();
  else finishKill();
}

void Tween::finishKill() {
  if (killed_) return;
  killed_ = true;
  if (onKill_) {
    auto callback = std::move(onKill_);
    callback();
  }
}

}  // namespace tween
