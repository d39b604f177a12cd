#pragma once

namespace engine {

class QualitySettings {
 public:
  // 0: no vertical sync, the target frame rate paces frames; n > 0: one frame every n display refreshes.
  static int vSyncCount();
  static void setVSyncCount(int count);
  static void reset();
};

}  // namespace engine
