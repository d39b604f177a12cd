#pragma once

#include "platform/engine/Component.h"

namespace shell {

// A diagnostic: every frame, logs (as errors, so a release log keeps them) the font asset and the
// number of its fallback fonts of every rich-text label under it, as "<font hash> <fallbacks>".
class TestFontAsset : public engine::Component {
 public:
  void Update() override;
};

}  // namespace shell
