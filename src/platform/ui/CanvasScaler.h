#pragma once

#include <glm/vec2.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/EnumNames.h"

namespace ui {

// Sets its root canvas's scale factor from the screen size. With ScaleWithScreenSize the canvas keeps a
// design resolution: the factor blends (logarithmically, as sizes scale) between matching the width
// (matchWidthOrHeight 0) and the height (1); Expand and Shrink fit the whole design inside or around
// the screen. ConstantPixelSize uses scaleFactor as it is.
class CanvasScaler : public engine::Component {
 public:
  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
  static constexpr auto kScaleModeNames = engine::enumNames<ScaleMode>(
      {{"ConstantPixelSize", ScaleMode::ConstantPixelSize}, {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize}});
  enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
  static constexpr auto kScreenMatchModeNames = engine::enumNames<ScreenMatchMode>(
      {{"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
       {"Expand", ScreenMatchMode::Expand},
       {"Shrink", ScreenMatchMode::Shrink}});

  ScaleMode uiScaleMode() const { return scaleMode_; }
  void setUiScaleMode(ScaleMode mode) { scaleMode_ = mode; }
  ScreenMatchMode screenMatchMode() const { return matchMode_; }
  void setScreenMatchMode(ScreenMatchMode mode) { matchMode_ = mode; }
  glm::vec2 referenceResolution() const { return referenceResolution_; }
  // Both sides must be finite and positive; anything else is refused with an error log.
  void setReferenceResolution(glm::vec2 size);
  float matchWidthOrHeight() const { return match_; }
  // Clamped to 0 to 1.
  void setMatchWidthOrHeight(float match);
  float scaleFactor() const { return scaleFactor_; }
  void setScaleFactor(float factor);
  float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
  void setReferencePixelsPerUnit(float v) { referencePixelsPerUnit_ = v; }

  // The factor for a screen of `screen` pixels.
  float factorFor(glm::vec2 screen) const;

 private:
  ScaleMode scaleMode_ = ScaleMode::ConstantPixelSize;
  ScreenMatchMode matchMode_ = ScreenMatchMode::MatchWidthOrHeight;
  glm::vec2 referenceResolution_{800.0f, 600.0f};
  float match_ = 0;
  float scaleFactor_ = 1;
  float referencePixelsPerUnit_ = 100;
};

}  // namespace ui
