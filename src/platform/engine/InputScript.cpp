/*
 * Turns a JSON list of input events into a flat list of per-frame actions and replays it while the
 * game runs. Parsing checks each event, expands gestures into low-level actions and sorts them by
 * frame. The player then walks that list with one cursor, first from its constructor and
 * afterwards from a frame hook. Injected input shows in the next frame, so actions are handed over
 * one frame ahead, except quits. Fingers still down are remembered between passes, because a touch
 * injection names all fingers on the screen.
 */
#include "platform/engine/InputScript.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <utility>

#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/Input.h"
#include "platform/engine/JsonText.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Player.h"
#include "platform/engine/Time.h"
#include "platform/engine/Touch.h"

namespace engine {
namespace {

using Action = InputScript::Action;

// Keeps sums such as frame + steps + 1 far from the limit of int64_t.
constexpr int64_t kMaxFrame = int64_t{1} << 40;
constexpr int kMaxFingers = 10;
// A drag of this length makes 100002 actions, so nine of them fit under the action limit and a
// tenth does not.
constexpr int kMaxDragFrames = 100000;
// Long drags expand into an action a frame: a script that would hold more is refused rather than
// filling memory.
constexpr size_t kMaxActions = 1000000;

// Compares without regard to case. The sizes are compared first because std::equal would otherwise
// read past a shorter `b`; the casts are needed because tolower is undefined for negative char
// values.
bool sameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The member `name` of an object, or nullptr.
const rapidjson::Value* member(const rapidjson::Value& object, const char* name) {
  // `object` must be a JSON object: HasMember asserts on other values, so callers test IsObject
  // first.
  return object.HasMember(name) ? &object[name] : nullptr;
}

// A failure of one event: what is wrong with it.
struct Fault {
  // Not derived from std::exception: the handler in Parse catches it by this type and puts the
  // event's index in front of `why`.
  std::string why;
};

glm::vec2 point(const rapidjson::Value& v, const char* what) {
  if (!v.IsArray() || v.Size() != 2 || !v[0].IsNumber() || !v[1].IsNumber())
    throw Fault{std::string(what) + " must be a point [x, y]"};
  glm::vec2 p(static_cast<float>(v[0].GetDouble()), static_cast<float>(v[1].GetDouble()));
  // Tested after the narrowing, since a finite double such as 1e39 does not fit in a float.
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) throw Fault{std::string(what) + " must be finite"};
  return p;
}

// A missing member gives `fallback` without a range check. A number written with a fraction, such
// as 2.0, is not an integer to rapidjson and is refused.
int integer(const rapidjson::Value& event, const char* name, int fallback, int lowest, int highest) {
  const rapidjson::Value* v = member(event, name);
  if (!v) return fallback;
  if (!v->IsInt() || v->GetInt() < lowest || v->GetInt() > highest)
    throw Fault{fmt::format("\"{0}\" must be a whole number from {1} to {2}", name, lowest, highest)};
  return v->GetInt();
}

KeyCode key(const rapidjson::Value& v) {
  if (!v.IsString()) throw Fault{"a key must be given by name"};
  auto code = keyCodeNamed(JsonText::String(v));
  if (!code) throw Fault{"unknown key \"" + JsonText::String(v) + "\""};
  return *code;
}

// The low-level actions of one event of the file.
void expand(const rapidjson::Value& event, std::vector<Action>& out) {
  if (!event.IsObject()) throw Fault{"an event must be an object"};
  const rapidjson::Value* frameValue = member(event, "frame");
  if (!frameValue || !frameValue->IsInt64() || frameValue->GetInt64() < 0 || frameValue->GetInt64() > kMaxFrame)
    throw Fault{"\"frame\" must be a frame number (0 or more)"};
  const int64_t frame = frameValue->GetInt64();
  // Checked whatever the kind of event, so a "key" event with "finger": 12 is refused although
  // keys use no finger.
  const int finger = integer(event, "finger", 0, 0, kMaxFingers - 1);
  const int button = integer(event, "button", 0, 0, 2);

  // A new kind needs an entry here and a branch below, ahead of the final else, which takes
  // whatever is left to be "quit".
  static constexpr std::array kActions = {"tap", "drag", "click", "mouseMove", "mouseDown", "mouseUp", "key",
                                          "keyDown", "keyUp", "focus", "pause", "quit"};
  static constexpr std::array kSettings = {"frame", "finger", "button", "frames"};
  int kinds = 0;
  for (const char* name : kActions) kinds += event.HasMember(name) ? 1 : 0;
  // A misspelt member would otherwise be dropped and its default used in silence.
  for (const auto& m : event.GetObject()) {
    const std::string name = JsonText::String(m.name);
    auto known = [&name](const char* k) { return name == k; };
    if (std::none_of(kActions.begin(), kActions.end(), known) && std::none_of(kSettings.begin(), kSettings.end(), known))
      throw Fault{"unknown member \"" + name + "\""};
  }
  // Comes after the check of the names, so {"frame": 1, "tpa": [5, 5]} is reported as an unknown
  // member and not as an event without an action.
  if (kinds != 1)
    throw Fault{"an event needs exactly one of tap, drag, click, mouseMove, mouseDown, mouseUp, key, keyDown, keyUp, focus, "
                "pause, quit"};

  // `id` is the finger for touch actions and the button for mouse actions; the other kinds pass 0.
  auto add = [&](int64_t f, Action::Kind kind, int id, glm::vec2 at = {}, KeyCode k = KeyCode::None) {
    out.push_back({f, kind, id, at, k});
  };
  if (const auto* it = member(event, "tap")) {
    glm::vec2 at = point(*it, "\"tap\"");
    add(frame, Action::TouchBegan, finger, at);
    add(frame + 1, Action::TouchEnded, finger, at);
  } else if (const auto* it = member(event, "drag")) {
    if (!it->IsArray() || it->Size() != 2) throw Fault{"\"drag\" must be [[x, y], [x, y]]"};
    glm::vec2 from = point((*it)[0], "the start of \"drag\""), to = point((*it)[1], "the end of \"drag\"");
    const int steps = integer(event, "frames", 10, 1, kMaxDragFrames);
    add(frame, Action::TouchBegan, finger, from);
    // From [0, 0] to [100, 0] at frame 10 with "frames": 4, the finger goes down in frame 10,
    // moves to x = 25, 50, 75 and 100 in frames 11 to 14 and lifts in frame 15.
    for (int i = 1; i <= steps; ++i)
      add(frame + i, Action::TouchMoved, finger, from + (to - from) * (static_cast<float>(i) / steps));
    add(frame + steps + 1, Action::TouchEnded, finger, to);
  } else if (const auto* it = member(event, "click")) {
    glm::vec2 at = point(*it, "\"click\"");
    // The move goes first so that the press happens at the new position; the stable sort in Parse
    // keeps this order within the frame.
    add(frame, Action::MouseMove, button, at);
    add(frame, Action::MouseDown, button, at);
    add(frame + 1, Action::MouseUp, button, at);
  } else if (const auto* it = member(event, "mouseMove")) {
    add(frame, Action::MouseMove, button, point(*it, "\"mouseMove\""));
  } else if (const auto* it = member(event, "mouseDown")) {
    glm::vec2 at = point(*it, "\"mouseDown\"");
    add(frame, Action::MouseMove, button, at);
    add(frame, Action::MouseDown, button, at);
  } else if (const auto* it = member(event, "mouseUp")) {
    glm::vec2 at = point(*it, "\"mouseUp\"");
    add(frame, Action::MouseMove, button, at);
    add(frame, Action::MouseUp, button, at);
  } else if (const auto* it = member(event, "key")) {
    KeyCode k = key(*it);
    add(frame, Action::KeyDown, 0, {}, k);
    add(frame + 1, Action::KeyUp, 0, {}, k);
  } else if (const auto* it = member(event, "keyDown")) {
    add(frame, Action::KeyDown, 0, {}, key(*it));
  } else if (const auto* it = member(event, "keyUp")) {
    add(frame, Action::KeyUp, 0, {}, key(*it));
  } else if (const auto* it = member(event, "focus")) {
    if (!it->IsBool()) throw Fault{"\"focus\" must be true or false"};
    add(frame, it->GetBool() ? Action::FocusGained : Action::FocusLost, 0);
  } else if (const auto* it = member(event, "pause")) {
    if (!it->IsBool()) throw Fault{"\"pause\" must be true or false"};
    add(frame, it->GetBool() ? Action::Paused : Action::Resumed, 0);
  } else {
    // Exactly one kind is present and the others are ruled out, so the member exists and
    // operator[] is valid.
    const auto& quit = event["quit"];
    if (!quit.IsBool()) throw Fault{"\"quit\" must be true or false"};
    // "quit": false is accepted and adds no action.
    if (quit.GetBool()) add(frame, Action::Quit, 0);
  }
}

}  // namespace

// Ignores case and tries the listed names first, then a single letter, a single digit and F1 to
// F12. "Enter" and "Back" are second names for Return and Escape.
std::optional<KeyCode> keyCodeNamed(std::string_view name) {
  static const std::pair<const char*, KeyCode> kNamed[] = {
      {"Backspace", KeyCode::Backspace}, {"Tab", KeyCode::Tab},           {"Return", KeyCode::Return},
      {"Enter", KeyCode::Return},        {"Escape", KeyCode::Escape},     {"Back", KeyCode::Escape},
      {"Space", KeyCode::Space},         {"Delete", KeyCode::Delete},     {"UpArrow", KeyCode::UpArrow},
      {"DownArrow", KeyCode::DownArrow}, {"RightArrow", KeyCode::RightArrow}, {"LeftArrow", KeyCode::LeftArrow},
      {"Menu", KeyCode::Menu}};
  for (const auto& [text, code] : kNamed)
    if (sameText(text, name)) return code;
  // Relies on the letter codes being consecutive: "c" gives A + 2.
  if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])))
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + std::tolower(static_cast<unsigned char>(name[0])) - 'a');
  if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0])))
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + name[0] - '0');
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    int n = 0;
    for (char c : name.substr(1)) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
      n = n * 10 + (c - '0');
      // Stops at the first value above 12, which refuses "F13" and also keeps a long run of digits
      // from overflowing `n`.
      if (n > 12) return std::nullopt;
    }
    // "F0" fails this test and ends as an unknown name.
    if (n >= 1) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + n - 1);
  }
  return std::nullopt;
}

// All or nothing: the first bad event sets `error` and discards the actions gathered so far.
std::optional<InputScript> InputScript::Parse(std::string_view text, std::string& error) {
  rapidjson::Document doc;
  if (!JsonText::Parse(text, doc, error)) return std::nullopt;
  const rapidjson::Value* events = &doc;
  if (doc.IsObject()) {
    // Becomes null when "events" is absent, which the next test handles together with a wrong
    // type.
    events = member(doc, "events");
  }
  if (!events || !events->IsArray()) {
    error = "the script must be {\"events\": [...]} or an array of events";
    return std::nullopt;
  }
  InputScript script;
  for (rapidjson::SizeType i = 0; i < events->Size(); ++i) {
    try {
      expand((*events)[i], script.actions_);
      // Tested after each event, so the list can exceed the limit by no more than one event's
      // actions before the script is refused.
      if (script.actions_.size() > kMaxActions)
        throw Fault{fmt::format("the script expands to more than {0} actions", kMaxActions)};
    } catch (const Fault& f) {
      // The index counts from 0, in the order of the file.
      error = fmt::format("event {0}: {1}", i, f.why);
      return std::nullopt;
    }
  }
  // Within a frame the quit comes last, so the input of its frame is still given.
  std::stable_sort(script.actions_.begin(), script.actions_.end(), [](const Action& a, const Action& b) {
    // Pairs order as (5, false) < (5, true) < (6, false). Stability matters too: actions of one
    // frame keep their file order, such as a mouse move before its press.
    return std::pair(a.frame, a.kind == Action::Quit) < std::pair(b.frame, b.kind == Action::Quit);
  });
  return script;
}

std::optional<InputScript> InputScript::Load(const std::string& path) {
  auto text = files::read(path);
  if (!text) {
    Debug::LogError("[InputScript] {0}: the file cannot be read", path);
    return std::nullopt;
  }
  std::string error;
  auto script = Parse(*text, error);
  // Parse reports through `error` without logging, so the path is added and the line written here.
  if (!script) Debug::LogError("[InputScript] {0}: {1}", path, error);
  return script;
}

InputScriptPlayer::InputScriptPlayer(InputScript script) : script_(std::move(script)) {
  // Hands over the input for the coming frame now; the hook first runs after that frame's Update,
  // too late for it.
  play();
  // The hook holds `this`, so the player must stay at its address until the destructor removes the
  // hook. FrameHooks also ties construction and destruction to the main thread.
  hook_ = FrameHooks::add([this] { play(); });
}

InputScriptPlayer::~InputScriptPlayer() { FrameHooks::remove(hook_); }

void InputScriptPlayer::play() {
  const auto& actions = script_.actions();
  const int64_t now = Time::frameCount();
  bool touchesChanged = false;
  // Starts from the fingers still down, because injectTouches takes the complete list and a finger
  // left out of it would vanish from the screen.
  std::vector<Touch> touches;
  for (const auto& [id, at] : fingers_) touches.push_back({id, at, {}, TouchPhase::Stationary});
  auto fingerAt = [&touches](int id) {
    return std::find_if(touches.begin(), touches.end(), [id](const Touch& t) { return t.fingerId == id; });
  };

  // Input injected now shows in the next frame; a quit belongs to the frame that is ending.
  for (; next_ < actions.size(); ++next_) {
    const Action& a = actions[next_];
    // After frame 7 this lets through input up to frame 8 but quits only up to frame 7. Stopping
    // at a quit holds back nothing that is due, since what sorts after it is another quit of that
    // frame or belongs to a later frame.
    if (a.frame > now + (a.kind == Action::Quit ? 0 : 1)) break;
    switch (a.kind) {
      case Action::TouchBegan:
      case Action::TouchMoved:
      case Action::TouchEnded: {
        touchesChanged = true;
        auto it = fingerAt(a.id);
        if (it == touches.end()) {
          // Leaves the switch and not the loop, so the following actions are still played.
          if (a.kind != Action::TouchBegan) break;  // a finger that is not down (a drag cut short)
          it = touches.insert(touches.end(), Touch{a.id, a.position, {}, TouchPhase::Began});
        }
        it->position = a.position;
        // When one pass holds several actions for a finger, the last one sets its position and
        // phase.
        it->phase = a.kind == Action::TouchBegan ? TouchPhase::Began
                    : a.kind == Action::TouchMoved ? TouchPhase::Moved
                                                    : TouchPhase::Ended;
        break;
      }
      case Action::MouseMove: Input::injectMousePosition(glm::vec3(a.position, 0.0f)); break;
      case Action::MouseDown: Input::injectMouseButtonDown(a.id); break;
      case Action::MouseUp: Input::injectMouseButtonUp(a.id); break;
      case Action::KeyDown: Input::injectKeyDown(a.key); break;
      case Action::KeyUp: Input::injectKeyUp(a.key); break;
      // Raised at the start of the action's frame, with the input of that frame.
      case Action::FocusGained: MainThread::post([] { Player::sendApplicationFocus(true); }); break;
      case Action::FocusLost: MainThread::post([] { Player::sendApplicationFocus(false); }); break;
      case Action::Paused: MainThread::post([] { Player::sendApplicationPause(true); }); break;
      case Action::Resumed: MainThread::post([] { Player::sendApplicationPause(false); }); break;
      case Action::Quit: Application::Quit(); break;
    }
  }
  // Without a touch action nothing is injected: Input carries the fingers over as Stationary by
  // itself.
  if (!touchesChanged) return;
  // Passed as a copy, since the loop below still reads `touches`.
  Input::injectTouches(touches);
  // Rebuilt without the ended fingers, so the next injection no longer lists them and a later move
  // for such a finger is ignored until it goes down again.
  fingers_.clear();
  for (const Touch& t : touches)
    if (t.phase != TouchPhase::Ended) fingers_.emplace_back(t.fingerId, t.position);
}

}  // namespace engine
