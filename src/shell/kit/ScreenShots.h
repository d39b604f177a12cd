#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Object.h"

namespace engine {
class Camera;
class Texture2D;
}  // namespace engine

namespace shell {

// The kit's three screenshots (CS.GKit.ScreenShot_*). Each waits on the shared runner until the end of
// the current frame, when everything has been drawn, and hands a new texture to the callback. The file
// name is accepted and not used: nothing is written. Main thread only.
class ScreenShots {
 public:
  using Callback = std::function<void(std::shared_ptr<engine::Texture2D>)>;

  // The screen as drawn.
  static void ScreenCapture(const std::string& fileName, Callback callback);
  // The screen read into a texture of its size.
  static void ReadPixels(const std::string& fileName, Callback callback);
  // Only what `camera` sees, drawn once into a target of the screen's size. A camera destroyed before the
  // frame ends gives the callback none, with an error line.
  static void ReadPixelsWithCamera(engine::Camera* camera, const std::string& fileName, Callback callback);
};

}  // namespace shell
