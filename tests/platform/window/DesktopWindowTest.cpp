/*
 * Feeds hand-made SDL events to a desktop window and checks what the engine reports through Input,
 * Application and component callbacks. The fixture shares one virtual display across the suite,
 * while each test opens its own window on it and gets its own engine world. Events wait in SDL's
 * queue until a world step takes them at the end of its frame, so input pushed by a test is
 * readable one step later. That is why the input tests step twice between a push and its check.
 */
#include "platform/window/DesktopWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/engine/Application.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Player.h"
#include "platform/engine/Input.h"
#include "platform/engine/Screen.h"
#include "platform/engine/testing/World.h"
#include "platform/render/Renderer.h"
#include "support/VirtualDisplay.h"

using engine::Input;
using engine::KeyCode;
using engine::TouchPhase;

// The display's libraries keep memory for the life of the process; LeakSanitizer is told so.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libLLVM\nleak:libX11.so\nleak:libGLX\nleak:libGL.so\nleak:libgallium\n"
         "leak:swrast_dri\nleak:libSDL2\n";
}

namespace {

// A window on a virtual display; the test pushes SDL events as the desktop would send them.
class DesktopWindowTest : public ::testing::Test {
 protected:
  // One display for the suite: SDL stays connected to the display it first opened a window on.
  static void SetUpTestSuite() {
    // Without the Xvfb program the pointer stays null. SetUp asks the same question before it
    // touches the pointer, so the tests skip instead of dereferencing null.
    if (!testsupport::VirtualDisplay::program().empty()) display = new testsupport::VirtualDisplay();
  }
  static void TearDownTestSuite() {
    delete display;
    display = nullptr;
  }

  void SetUp() override {
    if (testsupport::VirtualDisplay::program().empty()) GTEST_SKIP() << "Xvfb is not installed: no display";
    ASSERT_FALSE(display->display().empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", display->display().c_str(), 1);
    // The height of 200 is what the vertical expectations below rest on: SDL counts y from the top
    // and the engine from the bottom, so y 50 becomes 200 - 50 = 150.
    engine::Screen::setResolution(100, 200);
    window = window::DesktopWindow::Open("test");
    ASSERT_TRUE(window);
  }
  void TearDown() override {
    // TearDown also runs after a skipped or failed SetUp, when the window may be null; resetting
    // an empty pointer does nothing.
    window.reset();
    render::Renderer::uninstall();
    render::Renderer::reset();
  }

  // SDL_Event is a union, so the type decides which member is filled. The button argument has no
  // effect on a motion event.
  static void mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = button;
      e.button.x = x;
      e.button.y = y;
    }
    // SDL copies the event into its queue, so the local may go out of scope before a frame reads
    // it.
    SDL_PushEvent(&e);
  }
  static void key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&e);
  }

  engine::testing::World world;
  static inline testsupport::VirtualDisplay* display = nullptr;
  std::unique_ptr<window::DesktopWindow> window;
};

TEST_F(DesktopWindowTest, TheLeftButtonIsFingerZeroInScreenPixelsFromTheBottom) {
  EXPECT_TRUE(window::DesktopWindow::isOpen());
  world.step();  // the first frame is shown, the window's events are taken at its end
  mouse(SDL_MOUSEBUTTONDOWN, 10, 50);
  world.step();
  world.step();  // taken at the end of the frame before: seen in this one
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(10, 150));
  EXPECT_TRUE(Input::GetMouseButton(0));

  mouse(SDL_MOUSEMOTION, 30, 40);
  world.step();
  world.step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // The delta is taken after the flip: x goes from 10 to 30 and y from 150 to 160, giving (20,
  // 10). Moving up the screen is positive.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(20, 10));
  mouse(SDL_MOUSEBUTTONUP, 30, 40);
  world.step();
  world.step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // An ended touch is reported for one frame only. The mouse position outlives it and stays at the
  // release point, 200 - 40 = 160.
  world.step();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(Input::mousePosition(), glm::vec3(30, 160, 0));
}

// Press and release sit in the queue together, yet a touch has one phase per frame, so the release
// is held back until the following frame. Otherwise game code polling for Began would miss a quick
// click.
TEST_F(DesktopWindowTest, AClickWithinOneFrameIsSeenDownThenUp) {
  world.step();
  mouse(SDL_MOUSEBUTTONDOWN, 50, 100);
  mouse(SDL_MOUSEBUTTONUP, 50, 100);
  mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT);  // other buttons are the mouse's alone
  world.step();
  world.step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  // SDL's right button is the engine's button 1. It raises a mouse press but adds no touch, so the
  // count above stays at 1.
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  world.step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(DesktopWindowTest, KeysReachTheEngineAndClosingQuits) {
  world.step();
  key(SDL_KEYDOWN, SDLK_ESCAPE);
  key(SDL_KEYDOWN, SDLK_ESCAPE, true);  // the key repeating: still one press
  key(SDL_KEYDOWN, SDLK_a);
  key(SDL_KEYDOWN, SDLK_F3);
  key(SDL_KEYDOWN, SDLK_CAPSLOCK);  // no engine key: ignored
  world.step();
  world.step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::F3));
  key(SDL_KEYUP, SDLK_ESCAPE);
  world.step();
  world.step();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));

  EXPECT_FALSE(engine::Application::isQuitting());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // One step is enough here: the quit flag is set when the event is taken at the end of the frame,
  // unlike key state, which is read in the next one.
  world.step();
  EXPECT_TRUE(engine::Application::isQuitting());

  window.reset();
  EXPECT_FALSE(window::DesktopWindow::isOpen());
}

// Notes the application events it hears.
class AppEvents : public engine::Component {
 public:
  explicit AppEvents(std::vector<std::string>* heard) : heard_(heard) {}
  void OnApplicationFocus(bool focused) override { heard_->push_back(focused ? "focus" : "blur"); }
  void OnApplicationPause(bool paused) override { heard_->push_back(paused ? "pause" : "resume"); }
  void OnApplicationQuit() override { heard_->push_back("quit"); }

 private:
  // Borrowed from the test, which reads the list between steps; the component only appends to it.
  std::vector<std::string>* heard_;
};

TEST_F(DesktopWindowTest, TheWindowsFocusMinimizingAndClosingAreApplicationEvents) {
  std::vector<std::string> heard;
  engine::GameObject::Create("App")->AddComponent<AppEvents>(&heard);
  world.step(3);  // what the display itself said on opening
  heard.clear();
  auto windowEvent = [](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
  };
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  windowEvent(SDL_WINDOWEVENT_MINIMIZED);
  world.step(2);
  // The list is compared whole, so a missing, repeated or reordered callback fails. It isn't
  // cleared afterwards, and the next check therefore includes these two words.
  EXPECT_EQ(heard, (std::vector<std::string>{"blur", "pause"}));
  windowEvent(SDL_WINDOWEVENT_RESTORED);
  windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);  // said twice: heard once
  world.step(2);
  EXPECT_EQ(heard, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
  windowEvent(SDL_WINDOWEVENT_CLOSE);
  // The player's own loop runs this time, and the cap of five frames ends it even if the close
  // event is not acted on.
  engine::Player::run({.maxFrames = 5});
  EXPECT_TRUE(engine::Application::isQuitting());
  EXPECT_EQ(heard.back(), "quit");
}

}  // namespace
