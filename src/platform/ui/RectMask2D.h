#pragma once

#include "platform/engine/Component.h"
#include "platform/ui/Rect.h"

namespace ui {

// Clips the graphics below it to its rectangle, for drawing and for hits. Nested masks clip to the
// overlap of their rectangles.
class RectMask2D : public engine::Component {
 public:
  // The clip in world space (screen pixels for screen-space canvases).
  Rect clipRect() const;
};

}  // namespace ui
