/*
 * Takes a mask's clip from its RectTransform's world bounds, or a default Rect.
 */
#include "platform/ui/RectMask2D.h"

#include "platform/ui/RectTransform.h"

namespace ui {

Rect RectMask2D::clipRect() const {
  RectTransform* rt = RectTransform::of(gameObject());
  return rt ? rt->worldRect() : Rect{};
}

}  // namespace ui
