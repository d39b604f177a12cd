/*
 * Keeps one process-wide clock that beginFrame advances, so game time and deltas stay constant
 * between two calls of it. The setters change how later frames count, not the time already summed.
 * The steady clock is read only for real time, and only while no fixed step is set.
 */
#include "platform/engine/Time.h"

#include <algorithm>
#include <chrono>

#include "platform/engine/Debug.h"

namespace engine {
namespace {

struct Clock {
  double time = 0;
  double delta = 0;
  double unscaledTime = 0;
  double unscaledDelta = 0;
  int64_t frameCount = 0;
  double timeScale = 1;
  double maximumDelta = 1.0 / 3.0;
  double fixedStep = 0;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

Clock& clock() {
  static Clock c;
  return c;
}

}  // namespace

double Time::time() { return clock().time; }
double Time::deltaTime() { return clock().delta; }
double Time::unscaledTime() { return clock().unscaledTime; }
double Time::unscaledDeltaTime() { return clock().unscaledDelta; }
int64_t Time::frameCount() { return clock().frameCount; }

double Time::realtimeSinceStartup() {
  const Clock& c = clock();
  if (c.fixedStep > 0) return c.unscaledTime;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - c.start).count();
}

double Time::timeScale() { return clock().timeScale; }

void Time::setTimeScale(double scale) {
  if (scale < 0) {
    Debug::LogError("[Time.timeScale] a time scale cannot be negative: {0}", scale);
    return;
  }
  clock().timeScale = scale;
}

double Time::maximumDeltaTime() { return clock().maximumDelta; }

void Time::setMaximumDeltaTime(double seconds) {
  if (seconds > 0) clock().maximumDelta = seconds;
}

void Time::setFixedStep(double seconds) { clock().fixedStep = std::max(0.0, seconds); }
double Time::fixedStep() { return clock().fixedStep; }

void Time::beginFrame(double unscaledDelta) {
  Clock& c = clock();
  unscaledDelta = std::max(0.0, unscaledDelta);
  ++c.frameCount;
  c.unscaledDelta = unscaledDelta;
  c.unscaledTime += unscaledDelta;
  // The clamp comes before the scale: a 1 s frame with the default maximum and timeScale 2 adds
  // about 0.67 s of game time, while unscaledTime gains the full second.
  c.delta = std::min(unscaledDelta, c.maximumDelta) * c.timeScale;
  c.time += c.delta;
}

// Settings go back to their defaults too, so a fixed step or time scale must be set after this
// call.
void Time::reset() { clock() = Clock{}; }

}  // namespace engine
