#pragma once

#include <string>

namespace engine {

// Messages by object name and method name, as SDKs send them from their own threads. Delivery happens on
// the main thread during the next frame, to every component of the named object that handles the method
// (Component::addMessageHandler).
class EngineMessages {
 public:
  // Any thread.
  static void SendMessage(std::string objectName, std::string methodName, std::string argument);
  // Main thread: delivers at once; false (with a warning) when the object or a receiver is missing.
  static bool deliver(const std::string& objectName, const std::string& methodName, const std::string& argument);
};

}  // namespace engine
