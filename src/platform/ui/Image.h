#pragma once

#include <memory>

#include "platform/render/SpriteMesh.h"
#include "platform/ui/Graphic.h"

namespace engine {
class Sprite;
}

namespace ui {

// Draws a sprite over its rectangle: stretched (Simple), with its borders kept (Sliced), tiled, or
// filled part-way. overrideSprite, when set, is drawn in place of sprite (sprite-swap controls use it).
// Without a sprite it draws its colour as a solid rectangle.
class Image : public Graphic {
 public:
  using Type = render::SpriteDrawMode;
  using FillMethod = render::FillDirection;

  const std::shared_ptr<engine::Sprite>& sprite() const { return sprite_; }
  void setSprite(std::shared_ptr<engine::Sprite> sprite) { sprite_ = std::move(sprite); }
  const std::shared_ptr<engine::Sprite>& overrideSprite() const { return overrideSprite_ ? overrideSprite_ : sprite_; }
  void setOverrideSprite(std::shared_ptr<engine::Sprite> sprite) { overrideSprite_ = std::move(sprite); }
  Type type() const { return type_; }
  void setType(Type t) { type_ = t; }
  bool fillCenter() const { return fillCenter_; }
  void setFillCenter(bool v) { fillCenter_ = v; }
  FillMethod fillMethod() const { return fillMethod_; }
  void setFillMethod(FillMethod m) { fillMethod_ = m; }
  float fillAmount() const { return fillAmount_; }
  // Clamped to 0 to 1.
  void setFillAmount(float amount);
  bool preserveAspect() const { return preserveAspect_; }
  void setPreserveAspect(bool v) { preserveAspect_ = v; }
  float pixelsPerUnitMultiplier() const { return pixelsPerUnitMultiplier_; }
  void setPixelsPerUnitMultiplier(float v);

  // Sizes the rectangle to the sprite's pixels.
  void SetNativeSize();

  void populate(const GraphicDraw& draw, render::DrawList& out) override;

 private:
  std::shared_ptr<engine::Sprite> sprite_;
  std::shared_ptr<engine::Sprite> overrideSprite_;
  Type type_ = Type::Simple;
  bool fillCenter_ = true;
  FillMethod fillMethod_ = FillMethod::LeftToRight;
  float fillAmount_ = 1;
  bool preserveAspect_ = false;
  float pixelsPerUnitMultiplier_ = 1;
};

}  // namespace ui
