#include "platform/ui/EventTrigger.h"

#include "platform/ui/EventData.h"

namespace ui {

Signal<BaseEventData&>& EventTrigger::entry(EventType type) {
  for (auto& e : triggers_)
    if (e.eventID == type) return e.callback;
  triggers_.push_back({type, {}});
  return triggers_.back().callback;
}

void EventTrigger::raise(EventType type, BaseEventData& data) {
  // A listener may add entries: index, do not iterate.
  for (size_t i = 0; i < triggers_.size(); ++i)
    if (triggers_[i].eventID == type) triggers_[i].callback.Invoke(data);
}

}  // namespace ui
