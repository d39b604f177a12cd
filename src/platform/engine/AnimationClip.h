#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {

// A key on a clip's timeline that calls a method, by name, of a component on the animated object.
struct AnimationEvent {
  float time = 0;  // seconds into the clip
  std::string functionName;
  std::string stringParameter;
  float floatParameter = 0;
  int intParameter = 0;
  std::shared_ptr<Object> objectReferenceParameter;
  std::vector<std::shared_ptr<Object>> objectReferences;  // for methods that take a list (of clips, ...)
};

// An animation clip: its length, whether it loops, and its events in time order.
class AnimationClip : public Object {
 public:
  static constexpr const char* kTypeName = "AnimationClip";

  explicit AnimationClip(std::string name = {}) : Object(std::move(name)) {}

  float length = 1;
  bool loop = false;
  // Keeps the events sorted by time.
  void setEvents(std::vector<AnimationEvent> events);
  const std::vector<AnimationEvent>& events() const { return events_; }

 private:
  std::vector<AnimationEvent> events_;
};

}  // namespace engine
