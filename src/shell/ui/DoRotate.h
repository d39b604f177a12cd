#pragma once

#include "platform/engine/Component.h"
#include "platform/tween/Ease.h"

namespace shell {

// An endless spinner: half a turn every `speed` seconds of unscaled time, eased by `ease`.
class DoRotate : public engine::Component {
 public:
  void Start() override;

  float speed = 1.0f;
  tween::Ease ease = tween::Ease::Linear;
};

}  // namespace shell
