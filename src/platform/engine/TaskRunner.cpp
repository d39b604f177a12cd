#include "platform/engine/TaskRunner.h"

#include <algorithm>

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace engine {

// One started task: its coroutine frame and when it was last resumed in each phase (a task resumes at
// most once per phase per frame, so a pass always ends).
struct TaskRunner::Frame {
  Task::Handle coroutine;
  std::shared_ptr<TaskState> state;
  bool running = false;
  bool stopRequested = false;
  int64_t lastUpdateFrame = -1;
  int64_t lastEndOfFrame = -1;

  Frame(Task::Handle c, std::shared_ptr<TaskState> s) : coroutine(c), state(std::move(s)) {}
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  ~Frame() { end(true); }

  // Frees the coroutine frame and reports the end to the handle's holders.
  void end(bool stopped) {
    if (!coroutine) return;
    bool failed = coroutine.promise().failed;
    coroutine.destroy();
    coroutine = nullptr;
    state->finish(stopped || failed);
  }
};

namespace {

std::vector<TaskRunner*>& runners() {
  static std::vector<TaskRunner*> list;
  return list;
}

}  // namespace

TaskRunner::TaskRunner() { runners().push_back(this); }

TaskRunner::TaskRunner(const TaskRunner& other) : Component(other) { runners().push_back(this); }

TaskRunner::~TaskRunner() {
  std::erase(runners(), this);
  auto frames = std::move(frames_);
  frames_.clear();
  for (auto& frame : frames) frame->end(true);
}

TaskHandle TaskRunner::StartCoroutine(Task task) {
  TaskHandle handle = task.handle();
  Task::Handle coroutine = task.release();
  if (!coroutine) return handle;
  auto frame = std::make_shared<Frame>(coroutine, handle.state());
  if (coroutine.done()) {  // it ran to its end while it was created
    frame->end(false);
    return handle;
  }
  if (destroyed() || !gameObject() || !gameObject()->activeInHierarchy()) {
    Debug::LogError("[TaskRunner.StartCoroutine] a task cannot start on {0}: the object is inactive or destroyed",
                    gameObject() ? gameObject()->name() : name());
    frame->end(true);
    return handle;
  }
  frames_.push_back(std::move(frame));
  return handle;
}

TaskHandle TaskRunner::StartCoroutine(std::shared_ptr<Routine> routine) {
  // The routine's first step runs before the task is listed: a StopAllCoroutines inside it stops it too.
  const uint64_t stops = stopAllCount_;
  Task task = Task::fromRoutine(std::move(routine));
  if (stopAllCount_ != stops) return task.handle();  // the task is dropped here, which stops it
  return StartCoroutine(std::move(task));
}

void TaskRunner::stop(const std::shared_ptr<Frame>& frame) {
  if (!frame->coroutine) return;
  if (frame->running) {
    // It is stopping itself (or its runner) from inside: its frame goes once it is suspended again.
    frame->stopRequested = true;
    return;
  }
  frame->end(true);
}

void TaskRunner::StopCoroutine(const TaskHandle& handle) {
  if (!handle.valid()) return;
  auto frames = frames_;
  for (auto& frame : frames)
    if (frame->state == handle.state()) stop(frame);
  removeEnded();
}

void TaskRunner::StopAllCoroutines() {
  ++stopAllCount_;
  auto frames = frames_;
  for (auto& frame : frames) stop(frame);
  removeEnded();
}

size_t TaskRunner::taskCount() const {
  return static_cast<size_t>(std::count_if(frames_.begin(), frames_.end(), [](const std::shared_ptr<Frame>& f) {
    return f->coroutine && !f->stopRequested;
  }));
}

void TaskRunner::removeEnded() {
  std::erase_if(frames_, [](const std::shared_ptr<Frame>& f) { return !f->coroutine; });
}

void TaskRunner::destroyImmediately() {
  StopAllCoroutines();
  Component::destroyImmediately();
}

namespace {

// Resumes `frame`'s coroutine once; running is cleared even when a non-standard exception passes through.
struct RunningFlag {
  bool& flag;
  explicit RunningFlag(bool& f) : flag(f) { flag = true; }
  ~RunningFlag() { flag = false; }
};

}  // namespace

bool TaskRunner::resumeReady(FramePhase phase, int64_t frameCount) {
  bool progressed = false;
  auto frames = frames_;  // tasks started during this pass wait for the next one
  for (auto& frame : frames) {
    if (!frame->coroutine || frame->running || frame->stopRequested) continue;
    int64_t& last = phase == FramePhase::EndOfFrame ? frame->lastEndOfFrame : frame->lastUpdateFrame;
    if (last == frameCount) continue;

    // A routine's step runs code that may stop this very task: it is marked running, so its frame is
    // freed only once the step has returned.
    TaskWait::Poll poll;
    bool failed = false;
    {
      RunningFlag running(frame->running);
      try {
        poll = frame->coroutine.promise().wait.poll(phase);
      } catch (const std::exception& e) {
        Debug::LogException(fmt::format("A frame task's routine failed: {0}", e.what()));
        failed = true;
      }
    }
    if (failed || frame->stopRequested) {
      frame->end(true);
      progressed = true;
      continue;
    }
    if (poll == TaskWait::Poll::Waiting) continue;
    last = frameCount;
    progressed = true;
    if (poll == TaskWait::Poll::Stepped) continue;

    {
      RunningFlag running(frame->running);
      frame->coroutine.resume();
    }
    if (frame->coroutine.done() || frame->stopRequested) frame->end(!frame->coroutine.done());
  }
  removeEnded();
  return progressed;
}

void TaskRunner::resumeTasks(FramePhase phase) {
  const int64_t frameCount = Time::frameCount();
  // A task that ends can release tasks waiting on it in the same frame: pass again until nothing moves.
  bool progressed = true;
  while (progressed) {
    progressed = false;
    std::vector<std::shared_ptr<TaskRunner>> live;
    for (TaskRunner* runner : runners())
      if (auto shared = std::static_pointer_cast<TaskRunner>(runner->weak_from_this().lock());
          shared && !shared->destroyed())
        live.push_back(std::move(shared));
    for (auto& runner : live)
      if (runner->resumeReady(phase, frameCount)) progressed = true;
  }
}

}  // namespace engine
