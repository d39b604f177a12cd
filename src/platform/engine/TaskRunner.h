#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/FramePhase.h"
#include "platform/engine/Task.h"

namespace engine {

// The component that owns frame tasks and resumes them each frame, in the order they were started. Its
// tasks stop (their frames are freed, they never resume) when they are stopped, when the runner or its
// object is destroyed, and when its object becomes inactive; a runner on an inactive object refuses new
// tasks. Disabling the component does not pause its tasks.
class TaskRunner : public Component {
 public:
  TaskRunner();
  TaskRunner(const TaskRunner& other);  // a clone starts without tasks
  ~TaskRunner() override;

  TaskHandle StartCoroutine(Task task);
  TaskHandle StartCoroutine(std::shared_ptr<Routine> routine);
  // Stopping a task of another runner, or one that ended, does nothing.
  void StopCoroutine(const TaskHandle& handle);
  void StopAllCoroutines();
  size_t taskCount() const;

  // Frame loop: resumes the tasks of every runner whose wait is over in `phase`.
  static void resumeTasks(FramePhase phase);

 protected:
  void destroyImmediately() override;

 private:
  friend class GameObject;
  struct Frame;

  // Resumes this runner's tasks whose wait is over; true if any ran.
  bool resumeReady(FramePhase phase, int64_t frameCount);
  void stop(const std::shared_ptr<Frame>& frame);
  void removeEnded();

  std::vector<std::shared_ptr<Frame>> frames_;
  uint64_t stopAllCount_ = 0;
};

}  // namespace engine
