#pragma once

namespace engine {

// Screen-dimming timeouts: the screen never dims, or follows the device's setting.
struct SleepTimeout {
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
};

class Screen {
 public:
  // The largest side a screen may have (as the largest texture a phone's GPU takes).
  static constexpr int kMaxSide = 16384;
  static bool resolutionAllowed(int width, int height) {
    return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide;
  }

  static int sleepTimeout();
  static void setSleepTimeout(int timeout);
  static int width();
  static int height();
  // A size outside 1 to kMaxSide a side is refused with an error log.
  static void setResolution(int width, int height);
  static float dpi();
  static void setDpi(float dpi);
  static void reset();
};

}  // namespace engine
