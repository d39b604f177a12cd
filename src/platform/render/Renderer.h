#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/render/DrawSource.h"
#include "platform/render/Framebuffer.h"

namespace engine {
class Camera;
class Texture2D;
}  // namespace engine

namespace render {

class RenderTexture;

// Draws the frame: every enabled camera into its target texture or the screen, clearing as its clear
// flags say — cameras with a target texture first, each group by depth (lowest first) — then the screen
// overlays. The screen framebuffer takes its size from
// engine::Screen at each frame. Main thread only.
class Renderer {
 public:
  // Registers the per-frame render step with the frame loop (after the GUI pass); idempotent.
  static void install();
  static void uninstall();
  static bool installed();

  // One frame into the screen (what the installed step runs).
  static void renderFrame();
  // The camera once into its target (the screen when it has none), as a scripted camera render does.
  static void render(const engine::Camera& camera);
  // Draws `view`'s sources into `target` without clearing.
  static void drawSources(const View& view, Framebuffer& target);

  // Partial redraw (on by default): the screen keeps the last frame's pixels, and only the rectangles
  // where this frame's clears and quads differ from the last frame's are drawn again; the pixels are the
  // same bytes as a full redraw. Off, every frame is drawn whole.
  static void setPartialRedraw(bool on);
  static bool partialRedraw();
  // Screen pixels drawn in the last frame (its whole area for a full redraw).
  static int64_t lastRedrawnPixels();

  // Writes into it between frames are not seen by partial redraw: call setPartialRedraw to draw the
  // next frame whole.
  static Framebuffer& screen();
  // Frames drawn since the start (or reset).
  static uint64_t frameCount();
  // A new readable texture holding the last drawn screen.
  static std::shared_ptr<engine::Texture2D> CaptureScreenshotAsTexture();

  // Called after every frame drawn into the screen (window presentation, frame capture).
  using FrameListener = std::function<void(const Framebuffer& screen, uint64_t frame)>;
  // Returns an id for removeFrameListener.
  static int addFrameListener(FrameListener listener);
  static void removeFrameListener(int id);

  // The mapping a camera gives a target of this size.
  static View viewOf(const engine::Camera* camera, int width, int height);

  // Forgets the screen, listeners and counters (engine reset); keeps the hook installed.
  static void reset();
};

}  // namespace render
