#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <glm/glm.hpp>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace render {
class Framebuffer;
}

namespace window {

// The screen in a desktop window (SDL2): every drawn frame is shown, scaled to the window with its aspect
// kept; the left mouse button acts as finger 0 (and as the mouse), keys reach engine::Input (Escape is the
// back key), the window's focus is the application's and minimizing it pauses the application, and
// closing the window quits the application. Only a run that asks for a window opens a
// display; headless runs never touch SDL. Main thread only.
class DesktopWindow {
 public:
  // Opens a window the size of engine::Screen and starts showing frames (installing the frame render
  // step); nullptr with an error log when there is no display or SDL fails.
  static std::unique_ptr<DesktopWindow> Open(const std::string& title);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Whether a window is open (content may stay on its screen rather than quit when it is).
  static bool isOpen();

  // Shows `screen` and takes the events that arrived since the last frame.
  void present(const render::Framebuffer& screen);
  // Turns the window's pending events into engine input for the next frame.
  void pollEvents();

 private:
  DesktopWindow() = default;
  void handle(const SDL_Event& event);
  void windowEvent(uint8_t what);
  static void applicationEvent(void (*send)(bool), bool value);
  // A window point in the engine's screen pixels (y up from the bottom).
  glm::vec2 toScreen(float x, float y) const;
  void touch(int phase, glm::vec2 at);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0, textureHeight_ = 0;
  int listener_ = 0;

  bool held_ = false;         // the left button is down: finger 0 is on the screen
  bool endPending_ = false;   // it came up in the same frame it went down: the finger lifts next frame
  bool touchedThisPoll_ = false;
  glm::vec2 fingerAt_{0.0f};
};

}  // namespace window
