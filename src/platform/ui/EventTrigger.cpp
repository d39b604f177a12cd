/*
 * Runs the entries that match an event in list order, each entry's named calls before its
 * listeners, rechecking the trigger's own state between steps because a call may destroy it.
 */
#include "platform/ui/EventTrigger.h"

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/EventData.h"

namespace ui {

// The reference points into triggers_, so adding another entry may invalidate it.
Signal<BaseEventData&>& EventTrigger::entry(EventType type) {
  for (auto& e : triggers_)
    if (e.eventID == type) return e.callback;
  triggers_.push_back({type, {}, {}});
  return triggers_.back().callback;
}

void EventTrigger::raise(EventType type, BaseEventData& data) {
  // A listener may add entries: index, do not iterate.
  for (size_t i = 0; i < triggers_.size(); ++i) {
    if (triggers_[i].eventID != type) continue;
    const std::vector<PersistentCall> calls = triggers_[i].calls;  // a call may change the entries
    for (const PersistentCall& call : calls) {
      if (destroyed() || !gameObject()) return;
      engine::GameObject* target = call.target.resolve(*gameObject(), "EventTrigger call");
      if (!target) continue;
      bool received = false;
      // Iterates a copy, since a message may change the component list. receiveMessage stands left
      // of || so that later components still get the message after one has taken it.
      for (const auto& component : std::vector(target->components()))
        if (!component->destroyed() && component->handlesMessage(call.method))
          received = component->receiveMessage(call.method, call.argument) || received;
      if (!received)
        engine::Debug::LogError("[EventTrigger] {0}: nothing on {1} takes \"{2}\"", gameObject()->name(), target->name(),
                                call.method);
    }
    // The calls may have shortened the list.
    if (destroyed() || i >= triggers_.size()) return;
    triggers_[i].callback.Invoke(data);
  }
}

}  // namespace ui
