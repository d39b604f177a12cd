#pragma once

#include <memory>

#include "platform/ui/Graphic.h"

namespace ui {

// Draws a texture (a Texture2D or a render target) over its rectangle; uvRect picks the part shown in
// normalised texture coordinates, v up.
class RawImage : public Graphic {
 public:
  const std::shared_ptr<engine::Object>& texture() const { return texture_; }
  void setTexture(std::shared_ptr<engine::Object> texture) { texture_ = std::move(texture); }
  Rect uvRect() const { return uvRect_; }
  // Non-finite rectangles are refused with an error log.
  void setUvRect(const Rect& r);
  // Sizes the rectangle to the texture's pixels times the uv rectangle.
  void SetNativeSize();

  void populate(const GraphicDraw& draw, render::DrawList& out) override;

 private:
  std::shared_ptr<engine::Object> texture_;
  Rect uvRect_{0, 0, 1, 1};
};

}  // namespace ui
