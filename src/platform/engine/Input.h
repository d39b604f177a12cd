#pragma once

#include <glm/glm.hpp>

#include <vector>

#include "platform/engine/KeyCode.h"
#include "platform/engine/Touch.h"

namespace engine {

// Keys, mouse and touches as seen in the current frame. Input is injected (by tests, the command line or
// a window layer, from any thread) and takes effect at the start of the next frame.
class Input {
 public:
  static bool GetKey(KeyCode key);
  // Went down / up in this frame.
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool anyKey();
  static bool anyKeyDown();

  // 0 left, 1 right, 2 middle.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static glm::vec3 mousePosition();

  static int touchCount();
  // The touch at `index`; a default Touch with an error log when out of range.
  static Touch GetTouch(int index);
  static const std::vector<Touch>& touches();

  // Injection, any thread; applied at the start of the next frame in the order given.
  static void injectKeyDown(KeyCode key);
  static void injectKeyUp(KeyCode key);
  // Down in the next frame, up in the frame after.
  static void injectKeyPress(KeyCode key);
  static void injectMouseButtonDown(int button);
  static void injectMouseButtonUp(int button);
  static void injectMousePosition(const glm::vec3& position);
  // The fingers on the screen from the next frame on. A finger left in the list carries over with phase
  // Stationary; one injected as Ended or Canceled is gone the frame after.
  static void injectTouches(std::vector<Touch> touches);

  // Frame loop: applies what was injected since the last frame.
  static void beginFrame();
  static void reset();
};

}  // namespace engine
