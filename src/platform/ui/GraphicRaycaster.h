#pragma once

#include <cstdint>

#include "platform/ui/BaseRaycaster.h"

namespace ui {

class Canvas;

// Hits the graphics of the canvas on its object: every raycast target under the point that is drawn,
// inside its masks and not behind a canvas group that lets clicks through, front to back. Graphics facing
// away (turned over) are skipped unless ignoreReversedGraphics is off; blockingMask selects the layers of
// objects that can be hit.
class GraphicRaycaster : public BaseRaycaster {
 public:
  bool ignoreReversedGraphics() const { return ignoreReversedGraphics_; }
  void setIgnoreReversedGraphics(bool v) { ignoreReversedGraphics_ = v; }
  uint32_t blockingMask() const { return blockingMask_; }
  void setBlockingMask(uint32_t mask) { blockingMask_ = mask; }

  Canvas* canvas() const;
  void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) override;
  int sortOrderPriority() const override;
  int renderOrderPriority() const override;
  float eventCameraDepth() const override;

 private:
  bool ignoreReversedGraphics_ = true;
  uint32_t blockingMask_ = 0xffffffffu;
};

}  // namespace ui
