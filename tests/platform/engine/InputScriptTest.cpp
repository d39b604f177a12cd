/*
 * Turns JSON scripts into input and checks that it arrives in the frames they name. Parse either
 * gives a script or explains the fault, and Load does the same for a file and logs the message. An
 * InputScriptPlayer made before the first step then feeds Input, Application and the components
 * while the World or Player::run advances. The frame numbers are those of Time::frameCount, so the
 * tests count their steps closely.
 */
#include "platform/engine/InputScript.h"

#include <gtest/gtest.h>

#include "platform/engine/Application.h"
#include "platform/engine/Files.h"
#include "platform/engine/Input.h"
#include "platform/engine/Player.h"
#include "platform/engine/GameObject.h"
#include "Recorder.h"
#include "platform/engine/Time.h"
#include "platform/engine/testing/World.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using engine::Input;
using engine::InputScript;
using engine::InputScriptPlayer;
using engine::KeyCode;
using engine::Pointer;
using engine::TouchPhase;

namespace {

// A script that does not parse is recorded as a failure with its reason. The test then carries on
// with an empty script, so later checks may fail as a result.
InputScript parse(const std::string& text) {
  std::string error;
  auto script = InputScript::Parse(text, error);
  EXPECT_TRUE(script) << error;
  return script.value_or(InputScript());
}

// Steps to frame `frame` (Time::frameCount) of the run.
void stepTo(engine::testing::World& world, int64_t frame) {
  while (engine::Time::frameCount() < frame) world.step();
}

TEST(InputScriptTest, TapsDragsKeysAndClicksHappenInTheirFrames) {
  engine::testing::World world;
  // The tap lasts two frames, down in 1 and up in 2. The drag goes down in 4, moves in 5, 6 and 7
  // and lifts in 8, so it overlaps the key pressed in 4.
  InputScriptPlayer player(parse(R"({"events": [
      {"frame": 1, "tap": [10, 20]},
      {"frame": 4, "drag": [[100, 100], [160, 40]], "frames": 3, "finger": 2},
      {"frame": 4, "key": "escape"},
      {"frame": 10, "click": [5, 6]},
      {"frame": 12, "keyDown": "A"}, {"frame": 14, "keyUp": "a"}]})"));

  // A new world stands at frame 0, so the first step runs frame 1.
  world.step();  // frame 1
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(10, 20));
  world.step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  // An ended touch is reported for one frame and is gone in the next.
  world.step();
  EXPECT_EQ(Input::touchCount(), 0);

  world.step();  // frame 4: the drag's finger goes down, the key too
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  // The way from (100, 100) to (160, 40) is split into 3 equal moves of (20, -20). The first comes
  // in the frame after the finger goes down.
  const glm::vec2 path[] = {{120, 80}, {140, 60}, {160, 40}};
  for (const glm::vec2& at : path) {
    world.step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).position, at);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(20, -20));
  }
  EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
  world.step();  // frame 8
  // The finger lifts where the last move left it, one frame after that move.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(160, 40));

  stepTo(world, 10);
  ASSERT_TRUE(Input::GetMouseButtonDown(0));
  // A click also appears as a pointer, with the mouse's id and not a finger number.
  auto pointers = Input::pointers();
  ASSERT_EQ(pointers.size(), 1u);
  EXPECT_EQ(pointers[0].id, Pointer::kMouseId);
  EXPECT_EQ(pointers[0].position, glm::vec2(5, 6));
  EXPECT_TRUE(pointers[0].down && pointers[0].pressed);
  world.step();
  EXPECT_TRUE(Input::pointers()[0].up);

  stepTo(world, 13);
  // Held in the frame between keyDown in 12 and keyUp in 14. The script writes the key once as A
  // and once as a, and both mean the same key.
  EXPECT_TRUE(Input::GetKey(KeyCode::A));
  stepTo(world, 14);
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
  EXPECT_TRUE(player.finished());
}

TEST(InputScriptTest, TouchesArePointersAndTheMouseStandsAsideMeanwhile) {
  engine::testing::World world;
  // A bare array of events is accepted as well as the object form. The drag names no finger and
  // gets 0, so the tap needs another number to be a second touch.
  InputScriptPlayer player(parse(R"([
      {"frame": 1, "mouseMove": [1, 1]},
      {"frame": 2, "drag": [[0, 0], [10, 0]], "frames": 1},
      {"frame": 2, "tap": [50, 50], "finger": 1}])"));
  world.step();
  ASSERT_EQ(Input::pointers().size(), 1u);
  // With no touch down the mouse is the one pointer, present at its position though no button is
  // pressed.
  EXPECT_FALSE(Input::pointers()[0].pressed);
  world.step();
  auto pointers = Input::pointers();
  // Two touches are down and the mouse is left out, otherwise there would be three pointers.
  ASSERT_EQ(pointers.size(), 2u);
  EXPECT_EQ(pointers[0].id, 0);
  EXPECT_EQ(pointers[1].id, 1);
  EXPECT_TRUE(pointers[0].down && pointers[1].down);
  world.step();
  pointers = Input::pointers();
  ASSERT_EQ(pointers.size(), 2u);
  // A drag over one frame makes its whole way in a single move. In the same frame the tap lifts,
  // so its pointer is up and no longer pressed.
  EXPECT_EQ(pointers[0].delta, glm::vec2(10, 0));
  EXPECT_TRUE(pointers[0].pressed && !pointers[0].up);
  EXPECT_TRUE(pointers[1].up && !pointers[1].pressed);
  // The drag lifts in frame 4, and by frame 5 no touch is left, so the mouse is reported again.
  world.step(2);
  ASSERT_EQ(Input::pointers().size(), 1u);
  EXPECT_EQ(Input::pointers()[0].id, Pointer::kMouseId);
}

TEST(InputScriptTest, QuitEndsTheRunInItsFrameAfterItsInput) {
  engine::testing::World world;
  // The quit is listed before the key, yet the key must still be seen as down: the rest of the
  // frame's input is applied before the run ends.
  InputScriptPlayer player(parse(R"({"events": [{"frame": 3, "quit": true}, {"frame": 3, "key": "Space"}]})"));
  int64_t frames = engine::Player::run({20, 0});
  // The run ended at the quit, well under the limit it was given.
  EXPECT_EQ(frames, 3);
  EXPECT_TRUE(engine::Application::isQuitting());
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
}

TEST(InputScriptTest, FocusAndPauseReachComponentsInTheirFrames) {
  // Declared before the world, so it is destroyed after it. The Recorder holds a pointer to this
  // vector.
  std::vector<std::string> journal;
  engine::testing::World world;
  engine::GameObject::Create("App")->AddComponent<enginetest::Recorder>(&journal, "app");
  InputScriptPlayer player(parse(R"({"events": [
      {"frame": 2, "pause": true}, {"frame": 2, "focus": false},
      {"frame": 4, "focus": false},
      {"frame": 5, "focus": true}, {"frame": 5, "pause": false}]})"));
  // Keeps the focus and pause entries and then empties the journal, so each call reports what has
  // happened since the previous one.
  auto heard = [&] {
    std::vector<std::string> out;
    for (auto& j : journal)
      if (j.find("Focus") != std::string::npos || j.find("Pause") != std::string::npos) out.push_back(j);
    journal.clear();
    return out;
  };
  world.step();
  EXPECT_TRUE(heard().empty());
  world.step();  // frame 2
  // Within a frame the messages follow the order of the script. Frame 5 lists them the other way
  // round and is heard that way.
  EXPECT_EQ(heard(), (std::vector<std::string>{"app.Pause(true)", "app.Focus(false)"}));
  // Focus was already lost in frame 2, so the event in frame 4 changes nothing and sends no
  // message.
  world.step(2);  // frame 4: no focus to lose
  EXPECT_TRUE(heard().empty());
  world.step();
  EXPECT_EQ(heard(), (std::vector<std::string>{"app.Focus(true)", "app.Pause(false)"}));
}

TEST(InputScriptTest, AMalformedScriptIsRefusedWithWhatIsWrong) {
  // The error is a part of the expected message, not the whole of it. Events are counted from 0,
  // so event 1 is the second one in the script.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"{\"events\": [", "at line 1"},
      {"{\"taps\": []}", "must be {\"events\": [...]}"},
      {"[{\"tap\": [1, 2]}]", "event 0: \"frame\" must be a frame number"},
      {"[{\"frame\": -1, \"tap\": [1, 2]}]", "event 0: \"frame\""},
      {"[{\"frame\": 1.5, \"tap\": [1, 2]}]", "event 0: \"frame\""},
      {"[{\"frame\": 1, \"tap\": [1]}]", "\"tap\" must be a point"},
      {"[{\"frame\": 1, \"tap\": [1, \"2\"]}]", "\"tap\" must be a point"},
      {"[{\"frame\": 1, \"tap\": [1e999, 2]}]", "at line 1"},
      {"[{\"frame\": 1}]", "exactly one of"},
      {"[{\"frame\": 1, \"tap\": [1, 2], \"key\": \"A\"}]", "exactly one of"},
      {"[{\"frame\": 1, \"tap\": [1, 2]}, {\"frame\": 2, \"key\": \"Hyper\"}]", "event 1: unknown key \"Hyper\""},
      {"[{\"frame\": 1, \"key\": 27}]", "by name"},
      {"[{\"frame\": 1, \"drag\": [[0, 0]]}]", "\"drag\" must be"},
      {"[{\"frame\": 1, \"drag\": [[0, 0], [1, 1]], \"frames\": 0}]", "\"frames\" must be a whole number from 1"},
      {"[{\"frame\": 1, \"tap\": [0, 0], \"finger\": 10}]", "\"finger\""},
      {"[{\"frame\": 1, \"click\": [0, 0], \"button\": 3}]", "\"button\""},
      {"[{\"frame\": 1, \"quit\": \"yes\"}]", "\"quit\" must be true or false"},
      {"[7]", "an event must be an object"},
      {"[{\"frame\": 1, \"tap\": [0, 0], \"fingr\": 1}]", "event 0: unknown member \"fingr\""},
      {"[{\"frame\": 1, \"focus\": 0}]", "\"focus\" must be true or false"},
  };
  // Ten drags of 100000 frames already make 1000000 moves. With the finger going down and up as
  // well, the tenth, event 9, passes the limit, so the eleventh is never reached.
  std::string huge = "[";
  for (int i = 0; i < 11; ++i) huge += std::string(i ? "," : "") + R"({"frame": 1, "drag": [[0, 0], [1, 1]], "frames": 100000})";
  huge += "]";
  std::string hugeError;
  EXPECT_FALSE(InputScript::Parse(huge, hugeError));
  EXPECT_NE(hugeError.find("event 9: the script expands to more than 1000000 actions"), std::string::npos) << hugeError;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(InputScript::Parse(c.text, error));
    // A refusal alone is not enough, since a script could be turned down for another reason than
    // the one its case is about.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(InputScriptTest, LoadLogsTheFileAndTheFault) {
  testsupport::TempDir dir;
  testsupport::LogCapture log;
  // The message names the file first and then the fault. For a file that can be read, the second
  // part is the text from Parse.
  EXPECT_FALSE(InputScript::Load(dir.path() + "/missing.json"));
  EXPECT_TRUE(log.containsError("[InputScript] " + dir.path() + "/missing.json: the file cannot be read"));
  const std::string bad = dir.path() + "/bad.json";
  ASSERT_TRUE(engine::files::writeAtomic(bad, "[{\"frame\": 1, \"key\": \"Nope\"}]"));
  EXPECT_FALSE(InputScript::Load(bad));
  EXPECT_TRUE(log.containsError("[InputScript] " + bad + ": event 0: unknown key \"Nope\""));
}

TEST(InputScriptTest, KeyNames) {
  EXPECT_EQ(engine::keyCodeNamed("Return"), KeyCode::Return);
  // Names ignore case, and some keys have a second name, as back has for Escape. A digit stands
  // for the key in the number row.
  EXPECT_EQ(engine::keyCodeNamed("back"), KeyCode::Escape);
  EXPECT_EQ(engine::keyCodeNamed("z"), KeyCode::Z);
  EXPECT_EQ(engine::keyCodeNamed("7"), KeyCode::Alpha7);
  EXPECT_EQ(engine::keyCodeNamed("F12"), KeyCode::F12);
  // Function keys outside the known range give no key, and neither does an empty name.
  EXPECT_FALSE(engine::keyCodeNamed("F13"));
  EXPECT_FALSE(engine::keyCodeNamed("F0"));
  EXPECT_FALSE(engine::keyCodeNamed(""));
}

}  // namespace
