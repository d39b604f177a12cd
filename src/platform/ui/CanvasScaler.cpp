/*
 * Turns a screen size into a canvas scale factor, with setters that keep the old value when given
 * unusable numbers, so that factorFor can divide by the design resolution.
 */
#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Debug.h"

namespace ui {

void CanvasScaler::setReferenceResolution(glm::vec2 size) {
  if (!(std::isfinite(size.x) && std::isfinite(size.y) && size.x > 0 && size.y > 0)) {
    engine::Debug::LogError("[CanvasScaler.referenceResolution] {0}x{1} is not a usable design resolution",
                            size.x, size.y);
    return;
  }
  referenceResolution_ = size;
}

void CanvasScaler::setMatchWidthOrHeight(float match) {
  if (!std::isfinite(match)) {
    engine::Debug::LogError("[CanvasScaler.matchWidthOrHeight] {0} is not a finite value", match);
    return;
  }
  match_ = std::clamp(match, 0.0f, 1.0f);
}

void CanvasScaler::setScaleFactor(float factor) {
  if (!(std::isfinite(factor) && factor > 0)) {
    engine::Debug::LogError("[CanvasScaler.scaleFactor] {0} is not a positive finite factor", factor);
    return;
  }
  scaleFactor_ = factor;
}

float CanvasScaler::factorFor(glm::vec2 screen) const {
  // Written as a negated comparison so that a NaN side also falls back to the fixed factor, as
  // does an empty screen, whose logarithm below would be infinite.
  if (scaleMode_ == ScaleMode::ConstantPixelSize || !(screen.x > 0 && screen.y > 0)) return scaleFactor_;
  glm::vec2 ratio = screen / referenceResolution_;
  switch (matchMode_) {
    case ScreenMatchMode::Expand: return std::min(ratio.x, ratio.y);
    case ScreenMatchMode::Shrink: return std::max(ratio.x, ratio.y);
    case ScreenMatchMode::MatchWidthOrHeight:
    default: {
      // Blending logarithms makes doubling and halving cancel out: ratios 2 and 0.5 give logs 1
      // and -1, so match 0.5 yields factor 1, where a plain average gives 1.25.
      float logWidth = std::log2(ratio.x), logHeight = std::log2(ratio.y);
      return std::exp2(logWidth + (logHeight - logWidth) * match_);
    }
  }
}

}  // namespace ui
