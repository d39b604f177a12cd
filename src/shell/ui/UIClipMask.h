#pragma once

#include "platform/engine/Component.h"

namespace shell {

// Publishes its rectangle's world corners to shaders every frame ("_CornerMinX", "_CornerMinY",
// "_CornerMaxX", "_CornerMaxY") with the unscaled time ("_UnscaleTime"); the last one ticked wins.
class UIClipMask : public engine::Component {
 public:
  void Update() override;
};

}  // namespace shell
