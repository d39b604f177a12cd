/*
 * Checks an image's fill and scale settings and turns its state into one SpriteDraw for
 * render::appendSprite. populate takes corners, colour and clip from Graphic, adds the sprite
 * settings, then works out the pixel density and the aspect fit. If the corners are not finite it
 * adds nothing.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/Sprite.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Transform.h"
#include "platform/render/TextureSource.h"
#include "platform/ui/RectTransform.h"

namespace ui {

void Image::setFillAmount(float amount) {
  if (!std::isfinite(amount)) {
    engine::Debug::LogError("[Image.fillAmount] {0} is not a finite amount", amount);
    return;
  }
  fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

void Image::setPixelsPerUnitMultiplier(float v) {
  if (!(std::isfinite(v) && v > 0)) {
    engine::Debug::LogError("[Image.pixelsPerUnitMultiplier] {0} is not a positive finite value", v);
    return;
  }
  pixelsPerUnitMultiplier_ = v;
}

void Image::SetNativeSize() {
  const auto& sprite = overrideSprite();
  RectTransform* rt = rectTransform();
  if (!sprite || !rt) return;
  // With both anchors at one point the size delta is the whole size, not an addition to a
  // stretched span.
  rt->setAnchorMax(rt->anchorMin());
  rt->setSizeDelta({sprite->rect().width, sprite->rect().height});
}

void Image::populate(const GraphicDraw& draw, render::DrawList& out) {
  render::SpriteDraw d;
  d.sprite = overrideSprite().get();
  if (!targetCorners(draw, d.corners)) return;
  d.color = drawColor();
  d.mode = type_;
  d.fillCenter = fillCenter_;
  d.fillDirection = fillMethod_;
  d.fillAmount = fillAmount_;
  d.clip = draw.clipToTarget(isClipped(), clipRect());
  d.key = draw.key;
  // Borders and tiles keep their sprite pixels at the canvas's scale.
  float scale = glm::length(d.corners[3] - d.corners[0]);
  RectTransform* rt = rectTransform();
  float width = rt ? rt->rect().width : 0;
  // Target pixels per local unit along the bottom edge: 200 pixels for a width of 100 gives 2,
  // times the multiplier. A zero width leaves the multiplier alone and avoids the division.
  d.pixelsPerUnit = width > 0 ? scale / width * pixelsPerUnitMultiplier_ : pixelsPerUnitMultiplier_;
  if (preserveAspect_ && d.sprite && d.sprite->rect().height > 0 && type_ == Type::Simple) {
    // Shrink the rectangle about its centre to the sprite's aspect.
    glm::vec2 c = (d.corners[0] + d.corners[2]) * 0.5f;
    glm::vec2 xAxis = (d.corners[3] - d.corners[0]) * 0.5f, yAxis = (d.corners[1] - d.corners[0]) * 0.5f;
    float w = glm::length(xAxis) * 2, h = glm::length(yAxis) * 2;
    float aspect = d.sprite->rect().width / d.sprite->rect().height;
    if (w > 0 && h > 0) {
      // A 200 by 100 rectangle with a square sprite has 2 > 1, so the x half-axis is scaled by 1 *
      // 100 / 200 = 0.5 and the result is 100 by 100.
      if (w / h > aspect) xAxis *= aspect * h / w;
      else yAxis *= (w / aspect) / h;
      // Rebuilt from the half-axes in the same corner order, so a rotated rectangle keeps its
      // rotation.
      d.corners = {c - xAxis - yAxis, c - xAxis + yAxis, c + xAxis + yAxis, c + xAxis - yAxis};
    }
  }
  render::appendSprite(out, d);
}

}  // namespace ui
