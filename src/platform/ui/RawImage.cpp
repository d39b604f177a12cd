/*
 * Draws a texture, or the part of it chosen by a uv rectangle, as one sprite over the object's
 * rectangle, and can size that rectangle to the texture's pixels.
 */
#include "platform/ui/RawImage.h"

#include "platform/engine/Debug.h"
#include "platform/render/TextureSource.h"
#include "platform/render/SpriteMesh.h"
#include "platform/ui/RectTransform.h"

namespace ui {

void RawImage::setUvRect(const Rect& r) {
  if (!r.finite()) {
    engine::Debug::LogError("[RawImage.uvRect] ({0}, {1}, {2}, {3}) is not a finite rectangle", r.x, r.y, r.width,
                            r.height);
    return;
  }
  uvRect_ = r;
}

void RawImage::SetNativeSize() {
  const render::Framebuffer* pixels = render::TextureSource::of(texture_.get());
  RectTransform* rt = rectTransform();
  if (!pixels || !rt) return;
  // With both anchors on one point their span is zero, so sizeDelta is the whole size: 200 pixels
  // at a uv width of 0.5 give 100.
  rt->setAnchorMax(rt->anchorMin());
  rt->setSizeDelta({pixels->width() * uvRect_.width, pixels->height() * uvRect_.height});
}

void RawImage::populate(const GraphicDraw& draw, render::DrawList& out) {
  render::SpriteDraw d;
  d.texture = render::TextureSource::of(texture_.get());
  d.uvRect = uvRect_;
  if (!targetCorners(draw, d.corners)) return;
  d.color = drawColor();
  d.clip = draw.clipToTarget(isClipped(), clipRect());
  d.key = draw.key;
  render::appendSprite(out, d);
}

}  // namespace ui
