#pragma once

#include <cstdint>

namespace engine {

// The frame clock. Game time advances by the frame's delta scaled by timeScale (and clamped to
// maximumDeltaTime); unscaled time by the raw delta. With a fixed step (tests, headless runs) every frame
// lasts exactly that step and real time since start-up follows the same simulated clock, so runs repeat
// exactly.
class Time {
 public:
  static double time();
  static double deltaTime();
  static double unscaledTime();
  static double unscaledDeltaTime();
  static double realtimeSinceStartup();
  static int64_t frameCount();

  static double timeScale();
  // Negative values are refused with an error log.
  static void setTimeScale(double scale);
  static double maximumDeltaTime();
  static void setMaximumDeltaTime(double seconds);

  // 0 turns the fixed step off: frames then last as long as they really took.
  static void setFixedStep(double seconds);
  static double fixedStep();

  // Frame loop: starts a new frame that lasted `unscaledDelta` seconds.
  static void beginFrame(double unscaledDelta);
  static void reset();
};

}  // namespace engine
