#pragma once

#include <glm/glm.hpp>

#include <vector>

#include "platform/engine/KeyCode.h"
#include "platform/engine/Touch.h"

namespace engine {

// A finger or the mouse as the UI sees it: where it is, how far it moved since the last frame, and
// whether it is pressed, went down or came up in this frame.
struct Pointer {
  static constexpr int kMouseId = -1;

  int id = kMouseId;  // a touch's finger id, or kMouseId
  glm::vec2 position{0.0f};
  glm::vec2 delta{0.0f};
  bool pressed = false;
  bool down = false;
  bool up = false;
};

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
  // How far the mouse moved in this frame.
  static glm::vec2 mouseDelta();

  static int touchCount();
  // The touch at `index`; a default Touch with an error log when out of range.
  static Touch GetTouch(int index);
  static const std::vector<Touch>& touches();

  // The pointers of this frame: every touch, or, while no finger is on the screen, the mouse with its
  // left button (a phone has no mouse; a desktop window turns its mouse into a touch).
  static std::vector<Pointer> pointers();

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
