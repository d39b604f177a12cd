#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/KeyCode.h"

namespace engine {

// Scripted input for headless runs and tests: taps, drags, mouse clicks and keys at given frames, read from
// a JSON file (docs/input-script.md):
//
//   {"events": [
//     {"frame": 30, "tap": [540, 960]},
//     {"frame": 60, "drag": [[100, 200], [400, 200]], "frames": 10},
//     {"frame": 90, "key": "Escape"},
//     {"frame": 100, "pause": true},
//     {"frame": 120, "quit": true}]}
//
// Positions are screen pixels from the bottom-left corner. Each event becomes low-level actions on the
// frames they happen in (a tap: the finger goes down in its frame and up in the next); focus and pause
// reach components as the application events of their frame.
class InputScript {
 public:
  struct Action {
    enum Kind {
      TouchBegan, TouchMoved, TouchEnded, MouseMove, MouseDown, MouseUp, KeyDown, KeyUp,
      FocusGained, FocusLost, Paused, Resumed, Quit
    };
    int64_t frame = 0;
    Kind kind = Quit;
    int id = 0;  // the finger of a touch, the button of the mouse
    glm::vec2 position{0.0f};
    KeyCode key = KeyCode::None;
  };

  // The script in `text`, or nothing with `error` naming the event and what is wrong with it.
  static std::optional<InputScript> Parse(std::string_view text, std::string& error);
  // Reads and parses a file; a failure is logged ("[InputScript] <path>: <reason>").
  static std::optional<InputScript> Load(const std::string& path);

  // In frame order (the order of the file within a frame).
  const std::vector<Action>& actions() const { return actions_; }
  int64_t lastFrame() const { return actions_.empty() ? 0 : actions_.back().frame; }

 private:
  std::vector<Action> actions_;
};

// The key of a name as scripts write it: "Escape", "Return", "Space", "A".."Z", "0".."9", "F1".."F12",
// "UpArrow", ...; case-insensitive.
std::optional<KeyCode> keyCodeNamed(std::string_view name);

// Plays a script into Input while it lives: the actions of frame N take effect in frame N (injected at the
// end of the frame before, through a frame hook), and a quit action quits in its frame.
class InputScriptPlayer {
 public:
  explicit InputScriptPlayer(InputScript script);
  ~InputScriptPlayer();
  InputScriptPlayer(const InputScriptPlayer&) = delete;
  InputScriptPlayer& operator=(const InputScriptPlayer&) = delete;

  bool finished() const { return next_ >= script_.actions().size(); }

 private:
  void play();

  InputScript script_;
  size_t next_ = 0;
  int hook_ = 0;
  std::vector<std::pair<int, glm::vec2>> fingers_;  // fingers down, in the order they went down
};

}  // namespace engine
