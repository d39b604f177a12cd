#pragma once

#include "platform/engine/Component.h"

namespace shell {

// A background image sized, when it starts, to cover the whole screen keeping its aspect ratio, on a
// canvas scaled from the design resolution canvasResolutionX x canvasResolutionY.
class BGBestfit : public engine::Component {
 public:
  void Start() override;

  static float canvasResolutionX;
  static float canvasResolutionY;
};

}  // namespace shell
