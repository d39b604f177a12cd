/*
 * Stores the screen's size, density and sleep timeout in one process-wide state that starts from
 * fixed defaults; setters change only these values, and reset restores them all.
 */
#include "platform/engine/Screen.h"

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
  // One bad dimension rejects both: (0, 500) leaves width and height unchanged.
  if (width <= 0 || height <= 0) return;
  state().width = width;
  state().height = height;
}

float Screen::dpi() { return state().dpi; }
void Screen::setDpi(float dpi) { state().dpi = dpi; }
void Screen::reset() { state() = State{}; }

}  // namespace engine
