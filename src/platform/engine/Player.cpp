#include "platform/engine/Player.h"

#include <chrono>
#include <thread>
#include <utility>

#include "platform/engine/Application.h"
#include "platform/engine/Component.h"
#include "platform/engine/Debug.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/Input.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Lifecycle.h"
#include "platform/engine/LocalWork.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Object.h"
#include "platform/engine/ProcessState.h"
#include "platform/engine/QualitySettings.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Screen.h"
#include "platform/engine/TaskRunner.h"
#include "platform/engine/Time.h"

namespace engine {

// Scenes, objects, clocks, input and the engine's settings, reset last.
[[maybe_unused]] const bool resetJoined = ProcessState::join("engine", ProcessState::Stage::Engine, &Player::reset);
namespace {

using Clock = std::chrono::steady_clock;

// A display without vertical sync settings of its own refreshes this often.
constexpr double kDisplayRefreshRate = 60.0;

struct LoopState {
  FramePhase phase = FramePhase::BetweenFrames;
  bool hasPreviousFrame = false;
  Clock::time_point previousFrame;
  bool quitSent = false;
  // What the application events last said: each is raised when it changes.
  bool focused = true;
  bool paused = false;
  std::function<void()> renderStep;
};

LoopState& loop() {
  static LoopState s;
  return s;
}

double measuredDelta() {
  LoopState& s = loop();
  Clock::time_point now = Clock::now();
  // The first frame has nothing to measure from, so it counts as one display refresh, 1/60 s.
  double delta = s.hasPreviousFrame ? std::chrono::duration<double>(now - s.previousFrame).count()
                                    : 1.0 / kDisplayRefreshRate;
  s.previousFrame = now;
  s.hasPreviousFrame = true;
  return delta;
}

// Seconds between frames in a paced run; 0: as fast as possible.
double frameInterval() {
  // Vertical sync wins over the target frame rate. A count of 2 gives 2/60 s, or 30 frames a
  // second, whatever the target is.
  int vSync = QualitySettings::vSyncCount();
  if (vSync > 0) return vSync / kDisplayRefreshRate;
  int fps = Application::targetFrameRate();
  return fps > 0 ? 1.0 / fps : 0.0;
}

// The destructor puts the phase back even when an exception leaves step.
struct PhaseScope {
  explicit PhaseScope(FramePhase phase) { loop().phase = phase; }
  ~PhaseScope() { loop().phase = FramePhase::BetweenFrames; }
};

}  // namespace

FramePhase Player::phase() { return loop().phase; }

void Player::setRenderStep(std::function<void()> step) { loop().renderStep = std::move(step); }

void Player::step() {
  MainThread::markCurrent();
  double fixed = Time::fixedStep();
  Time::beginFrame(fixed > 0 ? fixed : measuredDelta());
  PhaseScope scope(FramePhase::Update);

  Input::beginFrame();
  // Work that this frame's hooks post from here on waits for the next frame's drain.
  MainThread::drain();
  LocalWork::deliver();
  SceneManager::update();
  Resources::update();

  // Starts come before updates because the update passes skip components that have not started.
  // One enabled by a Start or an Update gets its own Start, and so its first Update, in the next
  // frame.
  Lifecycle::runStarts();
  Lifecycle::runUpdates();
  FrameHooks::runAfterUpdate();
  TaskRunner::resumeTasks(FramePhase::Update);
  Lifecycle::runLateUpdates();
  Lifecycle::runGUI();
  if (loop().renderStep) loop().renderStep();

  loop().phase = FramePhase::EndOfFrame;
  TaskRunner::resumeTasks(FramePhase::EndOfFrame);
  // Comes last, so an object passed to Destroy during the frame still gets the frame's remaining
  // hooks, and requests made by end-of-frame tasks are carried out too.
  Object::flushPendingDestroys();
}

int64_t Player::run(const RunLimits& limits) {
  int64_t frames = 0;
  const double startTime = Time::unscaledTime();
  Clock::time_point nextFrame = Clock::now();
  while (!Application::isQuitting()) {
    step();
    ++frames;
    if (Application::isQuitting()) break;
    if (limits.maxFrames > 0 && frames >= limits.maxFrames) break;
    if (limits.maxSeconds > 0 && Time::unscaledTime() - startTime >= limits.maxSeconds) break;
    if (Time::fixedStep() > 0) continue;  // a fixed-step run never sleeps
    double interval = frameInterval();
    if (interval <= 0) continue;
    nextFrame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
    Clock::time_point now = Clock::now();
    if (nextFrame < now) {
      nextFrame = now;  // a slow frame: start again from here rather than rush to catch up
    } else {
      std::this_thread::sleep_until(nextFrame);
    }
  }
  // However the run ends (a quit, its frame or time limit), the content hears that it does.
  sendApplicationQuit();
  return frames;
}

void Player::sendApplicationFocus(bool focused) {
  if (std::exchange(loop().focused, focused) == focused) return;
  Lifecycle::forEachActive([focused](Component& c) { c.OnApplicationFocus(focused); });
}

void Player::sendApplicationPause(bool paused) {
  if (std::exchange(loop().paused, paused) == paused) return;
  Lifecycle::forEachActive([paused](Component& c) { c.OnApplicationPause(paused); });
}

void Player::sendApplicationQuit() {
  if (loop().quitSent) return;
  // Set before the hooks run, so a quit handler that calls this again does not send the event
  // twice.
  loop().quitSent = true;
  Lifecycle::forEachActive([](Component& c) { c.OnApplicationQuit(); });
}

void Player::reset() {
  // The render step is a registration, like component types: it outlives resets.
  auto renderStep = std::move(loop().renderStep);
  loop() = LoopState{};
  loop().renderStep = std::move(renderStep);
  SceneManager::reset();
  Object::clearPendingDestroys();
  Lifecycle::reset();
  Resources::reset();
  MainThread::clear();
  LocalWork::clear();
  Input::reset();
  Time::reset();
  Application::reset();
  Screen::reset();
  Layers::reset();
  QualitySettings::reset();
  Debug::holdFilter(std::nullopt);
  Debug::setFilter(LogType::Log);
}

}  // namespace engine
