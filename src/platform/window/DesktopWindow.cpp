#include "platform/window/DesktopWindow.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Input.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Player.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Touch.h"
#include "platform/render/Framebuffer.h"
#include "platform/render/Renderer.h"

namespace window {
namespace {

// The engine's key for an SDL key: the printable keys share their ASCII codes.
engine::KeyCode keyCodeOf(SDL_Keycode sym) {
  using engine::KeyCode;
  if ((sym >= SDLK_a && sym <= SDLK_z) || (sym >= SDLK_0 && sym <= SDLK_9) || sym == SDLK_ESCAPE ||
      sym == SDLK_RETURN || sym == SDLK_SPACE || sym == SDLK_BACKSPACE || sym == SDLK_TAB || sym == SDLK_DELETE)
    return static_cast<KeyCode>(sym);
  if (sym == SDLK_AC_BACK) return KeyCode::Escape;
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sym - SDLK_F1));
  switch (sym) {
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_MENU: return KeyCode::Menu;
    default: return KeyCode::None;
  }
}

int openWindows = 0;

}  // namespace

bool DesktopWindow::isOpen() { return openWindows > 0; }

std::unique_ptr<DesktopWindow> DesktopWindow::Open(const std::string& title) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    engine::Debug::LogError("[DesktopWindow.Open] no display for a window: {0}", SDL_GetError());
    return nullptr;
  }
  // Without a display SDL falls back to drivers that show nothing; a window nobody sees is an error,
  // unless SDL_VIDEODRIVER asks for such a driver by name.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") && !(asked && driver == asked)) {
    engine::Debug::LogError("[DesktopWindow.Open] no display for a window (SDL found only its {0} driver; is DISPLAY set?)",
                            driver);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  std::unique_ptr<DesktopWindow> w(new DesktopWindow());
  const int width = std::max(1, engine::Screen::width()), height = std::max(1, engine::Screen::height());
  // A phone's screen is taller than most desktops: the window starts scaled down to fit the display.
  double fit = 1.0;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
    fit = std::min({1.0, 0.9 * usable.w / width, 0.9 * usable.h / height});
  w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(1, static_cast<int>(width * fit)), std::max(1, static_cast<int>(height * fit)),
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  // The frame is drawn in software already: a software renderer only copies it, and needs no GPU.
  if (w->window_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!w->window_ || !w->renderer_) {
    engine::Debug::LogError("[DesktopWindow.Open] cannot open a {0}x{1} window: {2}", width, height, SDL_GetError());
    return nullptr;  // the destructor closes what was opened
  }
  SDL_RenderSetLogicalSize(w->renderer_, width, height);  // scales, letterboxes and maps the mouse
  render::Renderer::install();
  DesktopWindow* self = w.get();
  ++openWindows;
  w->listener_ = render::Renderer::addFrameListener(
      [self](const render::Framebuffer& screen, uint64_t) { self->present(screen); });
  return w;
}

DesktopWindow::~DesktopWindow() {
  if (listener_) {
    render::Renderer::removeFrameListener(listener_);
    --openWindows;
  }
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  // SDL's video stays initialised until the process ends: its display libraries are not unloaded and
  // loaded again for the next window.
}

void DesktopWindow::present(const render::Framebuffer& screen) {
  if (!screen.empty()) {
    if (!texture_ || textureWidth_ != screen.width() || textureHeight_ != screen.height()) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, screen.width(),
                                   screen.height());
      textureWidth_ = screen.width();
      textureHeight_ = screen.height();
      SDL_RenderSetLogicalSize(renderer_, textureWidth_, textureHeight_);
    }
    // The screen is opaque, so its premultiplied pixels are its straight ones.
    if (texture_ && SDL_UpdateTexture(texture_, nullptr, screen.pixels().data(), screen.width() * 4) == 0) {
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
      SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
      SDL_RenderPresent(renderer_);
    }
  }
  pollEvents();
}

glm::vec2 DesktopWindow::toScreen(float x, float y) const {
  const int h = textureHeight_ > 0 ? textureHeight_ : engine::Screen::height();
  return {x, static_cast<float>(h) - y};
}

void DesktopWindow::touch(int phase, glm::vec2 at) {
  engine::Input::injectTouches({engine::Touch{0, at, {}, static_cast<engine::TouchPhase>(phase), 1}});
  touchedThisPoll_ = true;
}

void DesktopWindow::pollEvents() {
  touchedThisPoll_ = false;
  if (endPending_) {
    endPending_ = false;
    touch(static_cast<int>(engine::TouchPhase::Ended), fingerAt_);
    engine::Input::injectMouseButtonUp(0);
  }
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(event);
}

void DesktopWindow::applicationEvent(void (*send)(bool), bool value) {
  // Raised at the start of the next frame, with the input that arrived beside it.
  engine::MainThread::post([send, value] { send(value); });
}

void DesktopWindow::windowEvent(uint8_t what) {
  switch (what) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: applicationEvent(&engine::Player::sendApplicationFocus, true); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: applicationEvent(&engine::Player::sendApplicationFocus, false); break;
    // A minimized window is an application in the background.
    case SDL_WINDOWEVENT_MINIMIZED: applicationEvent(&engine::Player::sendApplicationPause, true); break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: applicationEvent(&engine::Player::sendApplicationPause, false); break;
    case SDL_WINDOWEVENT_CLOSE: engine::Application::Quit(); break;
    default: break;
  }
}

void DesktopWindow::handle(const SDL_Event& event) {
  using engine::Input;
  using engine::TouchPhase;
  switch (event.type) {
    case SDL_QUIT: engine::Application::Quit(); break;
    case SDL_WINDOWEVENT: windowEvent(event.window.event); break;
    // A phone's system sends these when the application leaves the screen or comes back.
    case SDL_APP_DIDENTERBACKGROUND: applicationEvent(&engine::Player::sendApplicationPause, true); break;
    case SDL_APP_DIDENTERFOREGROUND: applicationEvent(&engine::Player::sendApplicationPause, false); break;
    case SDL_MOUSEMOTION: {
      glm::vec2 at = toScreen(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
      Input::injectMousePosition(glm::vec3(at, 0.0f));
      if (held_ && !endPending_) {
        fingerAt_ = at;
        // A finger that went down in this frame is still beginning; it moves from the next frame on.
        if (!touchedThisPoll_) touch(static_cast<int>(TouchPhase::Moved), at);
        else engine::Input::injectTouches({engine::Touch{0, at, {}, TouchPhase::Began, 1}});
      }
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int button = event.button.button == SDL_BUTTON_LEFT ? 0 : event.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
      glm::vec2 at = toScreen(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
      Input::injectMousePosition(glm::vec3(at, 0.0f));
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      if (button != 0) {
        if (down) Input::injectMouseButtonDown(button);
        else Input::injectMouseButtonUp(button);
        break;
      }
      if (down && !held_) {
        held_ = true;
        fingerAt_ = at;
        touch(static_cast<int>(TouchPhase::Began), at);
        Input::injectMouseButtonDown(0);
      } else if (!down && held_) {
        held_ = false;
        fingerAt_ = at;
        if (touchedThisPoll_) {
          endPending_ = true;  // down and up in one frame: the press must be seen before the release
        } else {
          touch(static_cast<int>(TouchPhase::Ended), at);
          Input::injectMouseButtonUp(0);
        }
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (event.key.repeat) break;
      engine::KeyCode key = keyCodeOf(event.key.keysym.sym);
      if (key == engine::KeyCode::None) break;
      if (event.type == SDL_KEYDOWN) Input::injectKeyDown(key);
      else Input::injectKeyUp(key);
      break;
    }
    default: break;
  }
}

}  // namespace window
