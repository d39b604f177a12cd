/*
 * Draws each frame into render textures and the screen, keeping the screen's pixels from one frame
 * to the next. Each view becomes a sorted quad list, which goes straight to the draw threads or,
 * for the screen under partial redraw, into a record compared with the last frame's to find the
 * boxes to draw again. All of this works on one shared state, whose recordValid flag has to be
 * dropped when the screen is drawn outside that record. Listeners run last, on the finished
 * screen.
 */
#include "platform/render/Renderer.h"

#include <algorithm>
#include <map>
#include <optional>

#include "platform/assets/Texture2D.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Player.h"
#include "platform/engine/ProcessState.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/render/DrawThreads.h"
#include "platform/render/FrameRecord.h"
#include "platform/render/RenderTexture.h"

namespace render {
namespace {

struct State {
  bool installed = false;
  Framebuffer screen;
  uint64_t frames = 0;
  int nextListener = 1;
  std::map<int, Renderer::FrameListener> listeners;
  DrawList list;  // reused, so a frame allocates nothing once warm
  // Partial redraw: what the last frame drew into the screen, and this frame's.
  bool partialRedraw = true;
  bool recordValid = false;  // whether the screen holds exactly what `previous` draws
  FrameRecord previous, current;
  int64_t redrawnPixels = 0;
};

State& state() {
  static State s;
  return s;
}

Framebuffer& targetOf(const engine::Camera& camera) {
  if (auto* rt = dynamic_cast<RenderTexture*>(camera.targetTexture().get())) return rt->pixels();
  return state().screen;
}

// The colour the camera clears its target with, if it clears.
std::optional<Pixel> clearOf(const engine::Camera& camera, bool screen) {
  auto flags = camera.clearFlags();
  // Skybox clears with the background colour just as SolidColor does; with other flags the camera
  // draws over what its target already holds.
  if (flags != engine::CameraClearFlags::SolidColor && flags != engine::CameraClearFlags::Skybox) return std::nullopt;
  engine::Color c = camera.backgroundColor();
  if (screen) c.a = 1.0f;  // the screen has no alpha to show
  return premultiplied(c);
}

// The view's quads, sorted, in the reused list.
const DrawList& collect(const View& view) {
  // The one list is shared, so the next collect overwrites what the returned reference shows: use
  // its quads before collecting another view.
  DrawList& list = state().list;
  list.clear();
  for (DrawSource* source : DrawSources::visibleTo(view.camera)) source->collect(view, list);
  list.sort();
  return list;
}

void renderCamera(const engine::Camera& camera) {
  Framebuffer& target = targetOf(camera);
  bool toScreen = &target == &state().screen;
  if (toScreen) state().recordValid = false;  // drawn outside the frame's record
  if (auto c = clearOf(camera, toScreen)) target.clear(*c);
  Renderer::drawSources(Renderer::viewOf(&camera, target.width(), target.height()), target);
}

// The screen's part of the frame drawn from its record, over the last frame's pixels where nothing
// changed.
void drawScreenFromRecord(const std::vector<const engine::Camera*>& screenCameras) {
  State& s = state();
  const int w = s.screen.width(), h = s.screen.height();
  FrameRecord& record = s.current;
  record.reset();
  record.addClear(makePixel(0, 0, 0, 255));
  for (const engine::Camera* camera : screenCameras) {
    if (auto c = clearOf(*camera, true)) record.addClear(*c);
    record.addQuads(collect(Renderer::viewOf(camera, w, h)).quads());
  }
  record.addQuads(collect(Renderer::viewOf(nullptr, w, h)).quads());
  s.list.clear();
  std::vector<PixelBox> changed =
      s.recordValid ? record.changedSince(s.previous, w, h) : std::vector<PixelBox>{PixelBox::of(s.screen)};
  s.redrawnPixels = 0;
  for (const PixelBox& box : changed) {
    // The whole record, starting with the opaque black clear, is drawn inside each box, because
    // blending over last frame's pixels would apply translucent quads twice.
    record.draw(s.screen, box);
    s.redrawnPixels += box.area();
  }
  std::swap(s.previous, s.current);
  s.recordValid = true;
}

}  // namespace

void Renderer::install() {
  if (state().installed) return;
  state().installed = true;
  engine::Player::setRenderStep([] { renderFrame(); });
}

void Renderer::uninstall() {
  if (!state().installed) return;
  state().installed = false;
  engine::Player::setRenderStep(nullptr);
}

bool Renderer::installed() { return state().installed; }

View Renderer::viewOf(const engine::Camera* camera, int width, int height) {
  View view;
  view.width = width;
  view.height = height;
  view.camera = camera;
  if (camera) {
    glm::vec3 p = camera->transform() ? camera->transform()->position() : glm::vec3(0.0f);
    view.centre = {p.x, p.y};
    float size = camera->orthographicSize();
    // orthographicSize is half the view's height in world units: a size of 5 on a target 1080
    // pixels high gives 1080 / 10 = 108 pixels per unit. Zero would divide by zero and a negative
    // size would flip the view, so both fall back to 1.
    view.pixelsPerUnit = size > 0.0f ? height / (2.0f * size) : 1.0f;
  }
  return view;
}

void Renderer::drawSources(const View& view, Framebuffer& target) {
  DrawThreads::draw(target, collect(view).quads(), PixelBox::of(target));
  // The quads hold plain pointers to texture framebuffers, so none are left in the list after the
  // draw.
  state().list.clear();
}

void Renderer::renderFrame() {
  State& s = state();
  int w = engine::Screen::width(), h = engine::Screen::height();
  if (s.screen.width() != w || s.screen.height() != h) {
    s.screen.resize(w, h);
    s.recordValid = false;
  }

  auto cameras = engine::Camera::allCameras();
  // Cameras drawing into render targets go first, so the screen's cameras can show this frame of them.
  auto order = [](const engine::Camera* c) { return std::pair{c->targetTexture() ? 0 : 1, c->depth()}; };
  // Stable, so cameras of equal depth keep the order allCameras gave. Pairs compare the target
  // first: a texture camera at depth 5, (0, 5), still comes before a screen camera at depth -1,
  // (1, -1).
  std::stable_sort(cameras.begin(), cameras.end(),
                   [&](const engine::Camera* a, const engine::Camera* b) { return order(a) < order(b); });
  std::vector<const engine::Camera*> screenCameras;
  for (const engine::Camera* camera : cameras) {
    if (s.partialRedraw && &targetOf(*camera) == &s.screen)
      screenCameras.push_back(camera);
    else if (s.partialRedraw)
      renderCamera(*camera);
  }
  if (s.partialRedraw) {
    drawScreenFromRecord(screenCameras);
  } else {
    s.recordValid = false;
    s.screen.clear(makePixel(0, 0, 0, 255));
    for (const engine::Camera* camera : cameras) renderCamera(*camera);
    drawSources(viewOf(nullptr, w, h), s.screen);
    s.redrawnPixels = PixelBox::of(s.screen).area();
  }

  ++s.frames;
  // A listener may remove itself while being called.
  auto listeners = s.listeners;
  // Goes over the copy, so a listener removed by an earlier one is still called this frame, and
  // one added now waits for the next. The map is ordered by rising id, which makes this the order
  // of registration.
  for (auto& [id, listener] : listeners) listener(s.screen, s.frames);
}

// Counts no frame and calls no listeners; drawing to the screen this way makes the next frame
// redraw all of it.
void Renderer::render(const engine::Camera& camera) { renderCamera(camera); }

void Renderer::setPartialRedraw(bool on) {
  if (state().partialRedraw == on) return;
  state().partialRedraw = on;
  state().recordValid = false;
}

bool Renderer::partialRedraw() { return state().partialRedraw; }

int64_t Renderer::lastRedrawnPixels() { return state().redrawnPixels; }

Framebuffer& Renderer::screen() {
  State& s = state();
  if (s.screen.empty()) s.screen.resize(engine::Screen::width(), engine::Screen::height(), makePixel(0, 0, 0, 255));
  return s.screen;
}

uint64_t Renderer::frameCount() { return state().frames; }

std::shared_ptr<engine::Texture2D> Renderer::CaptureScreenshotAsTexture() {
  const Framebuffer& fb = screen();
  auto texture = std::make_shared<engine::Texture2D>("ScreenCapture", fb.width(), fb.height());
  // The framebuffer is premultiplied while the texture takes straight alpha, hence the conversion.
  texture->mutablePixels() = fb.toStraightRgba();
  texture->Apply();
  return texture;
}

int Renderer::addFrameListener(FrameListener listener) {
  int id = state().nextListener++;
  state().listeners.emplace(id, std::move(listener));
  return id;
}

void Renderer::removeFrameListener(int id) { state().listeners.erase(id); }

// nextListener is left as it is, so an id handed out before the reset cannot remove a listener
// added after it. Dropping the active target sends ReadPixels back to the screen.
void Renderer::reset() {
  State& s = state();
  s.screen = Framebuffer();
  s.frames = 0;
  s.listeners.clear();
  s.list.clear();
  s.recordValid = false;
  s.previous.reset();
  s.current.reset();
  RenderTexture::setActive(nullptr);
}
// Initialising this constant is what registers reset with the process state; its value is not read
// here.
[[maybe_unused]] const bool resetJoined = engine::ProcessState::join("render.Renderer", engine::ProcessState::Stage::Platform, &Renderer::reset);

}  // namespace render
