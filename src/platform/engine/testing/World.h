#pragma once

#include <functional>
#include <string>

namespace engine::testing {

// A fresh engine for one test: resets the engine's process state, gives the run its own temporary
// persistent and package folders (removed afterwards) and steps frames with a fixed time step, so a test
// runs the same way every time. Capture the log with testsupport::LogCapture.
// Its teardown destroys every object, so OnDisable/OnDestroy hooks run then: whatever they write to must
// outlive the World (declare it before the World).
class World {
 public:
  explicit World(double fixedTimeStep = 1.0 / 60.0);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  void step(int frames = 1);
  // Steps until `predicate` holds (checked before the first step and after each), at most `maxFrames`
  // frames; whether it became true.
  bool runUntil(const std::function<bool()>& predicate, int maxFrames = 600);
  // Frames step without sleeping, so work that completes in real time (HTTP transfers; local reads
  // complete on a fixed frame) needs real time: steps until `predicate` holds or `seconds` of wall-clock
  // time have passed; whether it held.
  bool stepUntil(const std::function<bool()>& predicate, double seconds = 10);

  const std::string& persistentPath() const { return persistentPath_; }
  const std::string& packagePath() const { return packagePath_; }

 private:
  std::string root_;
  std::string persistentPath_;
  std::string packagePath_;
};

}  // namespace engine::testing
