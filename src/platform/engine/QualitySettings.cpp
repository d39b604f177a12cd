#include "platform/engine/QualitySettings.h"

#include <algorithm>

namespace engine {
namespace {

constexpr int kDefaultVSyncCount = 1;

int& vSync() {
  static int count = kDefaultVSyncCount;
  return count;
}

}  // namespace

int QualitySettings::vSyncCount() { return vSync(); }
// One frame per 1 to 4 display refreshes, or none.
void QualitySettings::setVSyncCount(int count) { vSync() = std::clamp(count, 0, 4); }
void QualitySettings::reset() { vSync() = kDefaultVSyncCount; }

}  // namespace engine
