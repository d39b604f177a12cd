#pragma once

#include "shell/lua/LuaBridgeBase.h"

namespace shell {

// A bridge that also raises the frame tick (with the frame's duration in seconds) and the application's
// focus, pause and quit events.
class LuaBridgeApplication : public LuaBridgeBase {
 public:
  void Update() override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
};

}  // namespace shell
