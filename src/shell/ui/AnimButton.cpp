/*
 * Animates a button by scaling its target on press and release. Each change first stops the scale
 * tweens still running, so a quick release does not fight the press, and isDown pairs every
 * release with an earlier press.
 */
#include "shell/ui/AnimButton.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/tween/Tweens.h"

namespace shell {

namespace {

// Stops the scale tweens of `t`, leaving its other tweens (a spinner's rotation) running.
void killScaleTweens(engine::Transform* t) {
  for (const auto& tw : tween::Tweens::TweensOf(t))
    if (auto* scale = dynamic_cast<tween::Tweener*>(tw.get()); scale && scale->property() == tween::Property::LocalScale)
      scale->Kill(false);
}

}  // namespace

void AnimButton::Awake() {
  ui::Button::Awake();
  // A target that is already set wins over the path. If neither gives one, _Target falls back to
  // the button's own transform.
  if (!target && targetPath.set())
    if (auto* go = targetPath.resolve(*gameObject(), "AnimButton.target")) target = engine::refOf(go->transform());
}

engine::Transform* AnimButton::_Target() const { return target ? target.get() : transform(); }

void AnimButton::OnPointerDown(ui::PointerEventData&) {
  if (!interactable()) return;
  isDown = true;
  engine::Transform* t = _Target();
  killScaleTweens(t);
  tween::Tweens::Scale(t, 0.95f, 0.1)->SetEase(tween::Ease::OutCubic).SetUnscaledTime(true);
}

void AnimButton::OnPointerUp(ui::PointerEventData&) { _Release(); }
void AnimButton::OnPointerExit(ui::PointerEventData&) { _Release(); }

// Up and exit both end here, and the first clears isDown, so the second does nothing. interactable
// is not asked again, so a button disabled while held still returns to full size.
void AnimButton::_Release() {
  if (!isDown) return;
  isDown = false;
  engine::Transform* t = _Target();
  killScaleTweens(t);
  double duration = 0.25;
  tween::Ease ease = tween::Ease::OutCubic;
  if (buttonAnimType == ButtonAnimationtype::Elastic) {
    duration = 0.4;
    ease = tween::Ease::OutElastic;
  } else if (buttonAnimType == ButtonAnimationtype::Back) {
    ease = tween::Ease::OutBack;
  }
  tween::Tweens::Scale(t, 1.0f, duration)->SetEase(ease).SetUnscaledTime(true);
}

}  // namespace shell
