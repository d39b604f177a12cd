/*
 * Holds the screen settings in one process-wide record that the static accessors read and write;
 * only the resolution is checked before it is stored.
 */
#include "platform/engine/Screen.h"

#include "platform/engine/Debug.h"

namespace engine {
namespace {

struct State {
  int sleepTimeout = SleepTimeout::SystemSetting;
  int width = 1080;
  int height = 1920;
  float dpi = 420.0f;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

int Screen::sleepTimeout() { return state().sleepTimeout; }
void Screen::setSleepTimeout(int timeout) { state().sleepTimeout = timeout; }
int Screen::width() { return state().width; }
int Screen::height() { return state().height; }

void Screen::setResolution(int width, int height) {
  // Both sides are checked before either is written, so a refused 0x1920 leaves the previous width
  // and height in place.
  if (!resolutionAllowed(width, height)) {
    Debug::LogError("[Screen.SetResolution] {0}x{1} is no screen size (1 to {2} pixels a side)", width, height, kMaxSide);
    return;
  }
  state().width = width;
  state().height = height;
}

float Screen::dpi() { return state().dpi; }
void Screen::setDpi(float dpi) { state().dpi = dpi; }
// The defaults come from State's member initialisers, so a field added there is reset too.
void Screen::reset() { state() = State{}; }

}  // namespace engine
