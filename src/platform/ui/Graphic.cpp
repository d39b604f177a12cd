/*
 * Holds a graphic's base colour and the tint that cross-fades animate, and answers where it draws
 * and whether a point hits it. A fade starts in CrossFadeColor, advances in Update and lands on
 * its target when its time is up or the component is disabled; drawColor and modulation read
 * whatever tint it has reached. The clip, group alpha and hit placement are set by the canvas
 * update, and the drawing and hit methods here only read them.
 */
#include "platform/ui/Graphic.h"

#include <cmath>
#include <utility>

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace ui {
namespace {

bool finite(const engine::Color& c) {
  return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

engine::Color lerp(const engine::Color& a, const engine::Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

void Graphic::setColor(const engine::Color& color) {
  if (!finite(color)) {
    engine::Debug::LogError("[Graphic.color] ({0}, {1}, {2}, {3}) is not a finite colour; {4} keeps its colour",
                            color.r, color.g, color.b, color.a, gameObject() ? gameObject()->name() : "");
    return;
  }
  color_ = color;
}

const std::shared_ptr<engine::Material>& Graphic::defaultMaterial() const {
  // Static, so the reference handed out stays valid after the call.
  static const std::shared_ptr<engine::Material> none;
  return none;
}

RectTransform* Graphic::rectTransform() const { return RectTransform::of(gameObject()); }
Canvas* Graphic::canvas() const { return canvas_.get(); }

void Graphic::CrossFadeColor(const engine::Color& target, float duration, bool ignoreTimeScale, bool useAlpha,
                             bool useRGB) {
  if (!finite(target) || !std::isfinite(duration)) {
    engine::Debug::LogError("[Graphic.CrossFadeColor] the target colour or duration {0} is not finite", duration);
    return;
  }
  engine::Color to = tint_;
  // Channels left out keep the current tint, so a fade that interrupts another goes on from the
  // colour on show.
  if (useRGB) to.r = target.r, to.g = target.g, to.b = target.b;
  if (useAlpha) to.a = target.a;
  fading_ = false;
  // Taking the target at once here also keeps a zero duration out of the division in Update.
  if (duration <= 0 || !isActiveAndEnabled()) {
    tint_ = to;
    return;
  }
  fadeFrom_ = tint_;
  fadeTo_ = to;
  fadeDuration_ = duration;
  fadeElapsed_ = 0;
  fadeUnscaled_ = ignoreTimeScale;
  fading_ = true;
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  // The white is ignored: with useRGB false only the alpha reaches the tint.
  CrossFadeColor({1, 1, 1, alpha}, duration, ignoreTimeScale, true, false);
}

void Graphic::Update() {
  if (!fading_) return;
  double dt = fadeUnscaled_ ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
  fadeElapsed_ += static_cast<float>(dt);
  // Capped so a long frame cannot overshoot: 0.6 s into a 0.5 s fade gives 1.2, taken as 1, and
  // the fade ends.
  float t = std::min(1.0f, fadeElapsed_ / fadeDuration_);
  tint_ = lerp(fadeFrom_, fadeTo_, t);
  if (t >= 1) fading_ = false;
}

void Graphic::OnDisable() {
  depth_ = -1;
  if (fading_) {
    // A fade cut short jumps to its end, so the graphic does not come back with a half-way tint.
    tint_ = fadeTo_;
    fading_ = false;
  }
}

engine::Color Graphic::modulation() const { return {tint_.r, tint_.g, tint_.b, tint_.a * groupAlpha_}; }

std::optional<Rect> GraphicDraw::clipToTarget(bool clipped, const Rect& worldClip) const {
  if (!clipped) return std::nullopt;
  if (screenSpace) return worldClip;
  glm::vec2 a = view->worldToTarget({worldClip.x, worldClip.y, 0});
  glm::vec2 b = view->worldToTarget({worldClip.xMax(), worldClip.yMax(), 0});
  // Sorted per axis, so the rectangle stays well formed even if the view's mapping flips an axis.
  return rectFromMinMax(glm::min(a, b), glm::max(a, b));
}

bool Graphic::targetCorners(const GraphicDraw& draw, std::array<glm::vec2, 4>& out) const {
  out = {};
  RectTransform* rt = rectTransform();
  // With no RectTransform the call still succeeds, leaving all four corners at zero.
  if (!rt) return true;
  auto world = rt->GetWorldCorners();
  bool finiteCorners = true;
  for (size_t i = 0; i < 4; ++i) {
    out[i] = draw.toTarget(world[i]);
    finiteCorners = finiteCorners && std::isfinite(out[i].x) && std::isfinite(out[i].y);
  }
  if (finiteCorners) {
    cornersReported_ = false;
    return true;
  }
  // exchange returns the old flag while setting it, so the error is logged on the first failure
  // and again only after finite corners have cleared it.
  if (!std::exchange(cornersReported_, true))
    engine::Debug::LogError("[Graphic] {0}: its rectangle's corners are not finite (its size, position or scale is "
                            "too large to draw); it is not drawn",
                            gameObject() ? gameObject()->name() : "");
  return false;
}

engine::Color Graphic::drawColor() const {
  // Alphas multiply too: 0.8 with a tint of 0.5 in a group at 0.5 draws at 0.2.
  return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a * groupAlpha_};
}

bool Graphic::hitTest(glm::vec2 worldPoint, bool skipReversed) const {
  if (!hitValid_ || (skipReversed && facesAway_)) return false;
  if (clipped_ && !clipRect_.contains(worldPoint)) return false;
  // Subtracting the origin and applying the inverse takes the point to local space, so a rotated
  // or scaled graphic is tested against a plain rectangle.
  return hitRect_.contains(hitInverse_ * (worldPoint - hitOrigin_));
}

bool Graphic::Raycast(glm::vec2 worldPoint) const {
  if (clipped_ && !clipRect_.contains(worldPoint)) return false;
  // Uses the transform as it is now, while the clip tested above dates from the last canvas
  // update.
  RectTransform* rt = rectTransform();
  return rt && rt->containsWorldPoint(worldPoint);
}

}  // namespace ui
