/*
 * Carries a message from any thread to component handlers on the main thread. Sending only queues
 * the three strings; the object is looked up by name at delivery, so it may appear or vanish in
 * between, and the queued call ignores the result.
 */
#include "platform/engine/EngineMessages.h"

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Lifecycle.h"
#include "platform/engine/MainThread.h"

namespace engine {

void EngineMessages::SendMessage(std::string objectName, std::string methodName, std::string argument) {
  MainThread::post([objectName = std::move(objectName), methodName = std::move(methodName),
                    argument = std::move(argument)] { deliver(objectName, methodName, argument); });
}

bool EngineMessages::deliver(const std::string& objectName, const std::string& methodName,
                             const std::string& argument) {
  GameObject* target = GameObject::Find(objectName);
  if (!target) {
    Debug::LogWarning("SendMessage {0}: no active object named {1}", methodName, objectName);
    return false;
  }
  auto components = target->components();  // a handler may add or remove components
  size_t receivers = 0;
  for (auto& component : components) {
    // An earlier handler may have destroyed a component that is still in the copied list.
    if (component->destroyed() || !component->handlesMessage(methodName)) continue;
    // Counted before the call: true means a handler existed, not that it succeeded.
    ++receivers;
    Lifecycle::guarded(*component, methodName.c_str(),
                       [&](Component& c) { c.receiveMessage(methodName, argument); });
  }
  if (receivers == 0) {
    Debug::LogWarning("SendMessage {0} has no receiver on {1}", methodName, objectName);
    return false;
  }
  return true;
}

}  // namespace engine
