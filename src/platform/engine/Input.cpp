/*
 * Turns injected keys, mouse changes and touches into a per-frame picture that the queries read.
 * The inject functions only append to a queue under a mutex; beginFrame takes the whole queue,
 * drops the down and up marks of the previous frame and replays the entries in order onto one
 * shared State. The queries read that State without a lock, so they belong on the thread that runs
 * beginFrame and reset.
 */
#include "platform/engine/Input.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "platform/engine/Debug.h"

namespace engine {
namespace {

constexpr int kMouseButtons = 3;

// One queued change. Only the fields its kind needs are filled, and kind comes first so the inject
// functions can write short lists such as {KeyDown, key}.
struct Injection {
  enum Kind { KeyDown, KeyUp, KeyPress, MouseDown, MouseUp, MouseMove, Touches } kind;
  KeyCode key = KeyCode::None;
  int button = 0;
  glm::vec3 position{0.0f};
  std::vector<Touch> touches{};
};

struct State {
  std::mutex mutex;  // guards `injected` only: injection may come from any thread
  std::vector<Injection> injected;

  std::set<KeyCode> held, down, up;
  std::vector<KeyCode> releaseNextFrame;
  bool mouseHeld[kMouseButtons] = {}, mouseDown[kMouseButtons] = {}, mouseUp[kMouseButtons] = {};
  glm::vec3 mousePosition{0.0f};
  glm::vec2 mouseDelta{0.0f};
  std::vector<Touch> touches;
};

State& state() {
  static State s;
  return s;
}

void inject(Injection injection) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.injected.push_back(std::move(injection));
}

bool validButton(int button) { return button >= 0 && button < kMouseButtons; }

// insert reports whether the key was new, so a repeated KeyDown for a held key raises no second
// down mark.
void pressKey(State& s, KeyCode key) {
  if (s.held.insert(key).second) s.down.insert(key);
}

void releaseKey(State& s, KeyCode key) {
  if (s.held.erase(key) > 0) s.up.insert(key);
}

}  // namespace

bool Input::GetKey(KeyCode key) { return state().held.count(key) > 0; }
bool Input::GetKeyDown(KeyCode key) { return state().down.count(key) > 0; }
bool Input::GetKeyUp(KeyCode key) { return state().up.count(key) > 0; }
bool Input::anyKey() { return !state().held.empty(); }
bool Input::anyKeyDown() { return !state().down.empty(); }

bool Input::GetMouseButton(int button) { return validButton(button) && state().mouseHeld[button]; }
bool Input::GetMouseButtonDown(int button) { return validButton(button) && state().mouseDown[button]; }
bool Input::GetMouseButtonUp(int button) { return validButton(button) && state().mouseUp[button]; }
glm::vec3 Input::mousePosition() { return state().mousePosition; }
glm::vec2 Input::mouseDelta() { return state().mouseDelta; }

int Input::touchCount() { return static_cast<int>(state().touches.size()); }

Touch Input::GetTouch(int index) {
  const auto& touches = state().touches;
  if (index < 0 || index >= static_cast<int>(touches.size())) {
    Debug::LogError("[Input.GetTouch] index {0} is out of range ({1} touches)", index, touches.size());
    return {};
  }
  return touches[static_cast<size_t>(index)];
}

const std::vector<Touch>& Input::touches() { return state().touches; }

std::vector<Pointer> Input::pointers() {
  const State& s = state();
  std::vector<Pointer> result;
  if (s.touches.empty()) {
    result.push_back({Pointer::kMouseId, glm::vec2(s.mousePosition), s.mouseDelta, s.mouseHeld[0], s.mouseDown[0],
                      s.mouseUp[0]});
    return result;
  }
  for (const Touch& t : s.touches) {
    // A touch that ended stays in the list for one frame, so it is reported with pressed false and
    // up true before beginFrame drops it.
    const bool up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    result.push_back({t.fingerId, t.position, t.deltaPosition, !up, t.phase == TouchPhase::Began, up});
  }
  return result;
}

void Input::injectKeyDown(KeyCode key) { inject({Injection::KeyDown, key}); }
void Input::injectKeyUp(KeyCode key) { inject({Injection::KeyUp, key}); }
void Input::injectKeyPress(KeyCode key) { inject({Injection::KeyPress, key}); }
void Input::injectMouseButtonDown(int button) { inject({Injection::MouseDown, KeyCode::None, button}); }
void Input::injectMouseButtonUp(int button) { inject({Injection::MouseUp, KeyCode::None, button}); }

void Input::injectMousePosition(const glm::vec3& position) {
  inject({Injection::MouseMove, KeyCode::None, 0, position});
}

void Input::injectTouches(std::vector<Touch> touches) {
  inject({Injection::Touches, KeyCode::None, 0, {}, std::move(touches)});
}

void Input::beginFrame() {
  State& s = state();
  std::vector<Injection> injected;
  {
    std::lock_guard lock(s.mutex);
    // The swap keeps the lock short; anything injected from here on waits for the next beginFrame.
    injected.swap(s.injected);
  }
  s.down.clear();
  s.up.clear();
  std::fill(std::begin(s.mouseDown), std::end(s.mouseDown), false);
  std::fill(std::begin(s.mouseUp), std::end(s.mouseUp), false);
  // Runs after up was cleared and before the new entries, so the release shows in this frame. A
  // KeyPress taken in frame 5 gives held and down in 5, up in 6 and nothing in 7.
  for (KeyCode key : s.releaseNextFrame) releaseKey(s, key);
  s.releaseNextFrame.clear();

  // Fingers carry over: a finger that ended last frame is gone, the others hold still until told more.
  std::erase_if(s.touches, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (auto& t : s.touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = glm::vec2(0.0f);
  }

  const glm::vec3 mouseBefore = s.mousePosition;
  for (auto& in : injected) {
    switch (in.kind) {
      case Injection::KeyDown: pressKey(s, in.key); break;
      case Injection::KeyUp: releaseKey(s, in.key); break;
      case Injection::KeyPress:
        pressKey(s, in.key);
        s.releaseNextFrame.push_back(in.key);
        break;
      case Injection::MouseDown:
        // Marks a press only on a change from not held. A down and an up in one batch leave both
        // marks set and the button not held.
        if (validButton(in.button) && !s.mouseHeld[in.button]) s.mouseHeld[in.button] = s.mouseDown[in.button] = true;
        break;
      case Injection::MouseUp:
        if (validButton(in.button) && s.mouseHeld[in.button]) {
          s.mouseHeld[in.button] = false;
          s.mouseUp[in.button] = true;
        }
        break;
      case Injection::MouseMove: s.mousePosition = in.position; break;
      case Injection::Touches: {
        // A finger that was already down moved by the difference from where it was.
        for (Touch& t : in.touches) {
          auto before = std::find_if(s.touches.begin(), s.touches.end(),
                                     [&](const Touch& old) { return old.fingerId == t.fingerId; });
          // A finger at (100, 200) now given at (130, 200) gets a delta of (30, 0); a new finger
          // or one in phase Began gets zero, whatever delta the caller filled in.
          t.deltaPosition = (before != s.touches.end() && t.phase != TouchPhase::Began)
                                ? t.position - before->position
                                : glm::vec2(0.0f);
        }
        // The list replaces the old one whole, so a finger left out of it vanishes without an
        // Ended phase.
        s.touches = std::move(in.touches);
        break;
      }
    }
  }
  // Taken from the net move: with the mouse at x 10 and moves to 30 and then 20 in one batch, the
  // delta is 10.
  s.mouseDelta = glm::vec2(s.mousePosition - mouseBefore);
}

void Input::reset() {
  State& s = state();
  {
    // Drops entries still queued, so input injected before the reset does not appear in the next
    // frame.
    std::lock_guard lock(s.mutex);
    s.injected.clear();
  }
  s.held.clear();
  s.down.clear();
  s.up.clear();
  s.releaseNextFrame.clear();
  std::fill(std::begin(s.mouseHeld), std::end(s.mouseHeld), false);
  std::fill(std::begin(s.mouseDown), std::end(s.mouseDown), false);
  std::fill(std::begin(s.mouseUp), std::end(s.mouseUp), false);
  s.mousePosition = glm::vec3(0.0f);
  s.mouseDelta = glm::vec2(0.0f);
  s.touches.clear();
}

}  // namespace engine
