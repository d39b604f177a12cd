#pragma once

namespace engine {

// Screen-dimming timeouts: the screen never dims, or follows the device's setting.
struct SleepTimeout {
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
};

class Screen {
 public:
  static int sleepTimeout();
  static void setSleepTimeout(int timeout);
  static int width();
  static int height();
  static void setResolution(int width, int height);
  static float dpi();
  static void setDpi(float dpi);
  static void reset();
};

}  // namespace engine
