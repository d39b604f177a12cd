/*
 * Sorts a clip's events by time; the stable sort keeps simultaneous events in their given order.
 */
#include "platform/engine/AnimationClip.h"

#include <algorithm>

namespace engine {

void AnimationClip::setEvents(std::vector<AnimationEvent> events) {
  std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
  events_ = std::move(events);
}

}  // namespace engine
