#include "shell/kit/ScreenShots.h"

#include "platform/assets/Texture2D.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Waits.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "shell/core/CoroutineHelper.h"

namespace shell {
namespace {

using engine::Texture2D;

// A headless run draws no frames of its own: the shot draws the one it takes.
void drawnScreen() {
  if (!render::Renderer::installed()) render::Renderer::renderFrame();
}

std::shared_ptr<Texture2D> readScreen() {
  drawnScreen();
  int w = render::Renderer::screen().width(), h = render::Renderer::screen().height();
  if (w < 1 || h < 1) return nullptr;
  auto texture = std::make_shared<Texture2D>("", w, h);
  render::ReadPixels(render::Renderer::screen(), render::Rect{0, 0, static_cast<float>(w), static_cast<float>(h)},
                     *texture, 0, 0);
  texture->Apply();
  return texture;
}

std::shared_ptr<Texture2D> readThroughCamera(engine::Camera& camera) {
  auto target = std::make_shared<render::RenderTexture>("", std::max(1, engine::Screen::width()),
                                                        std::max(1, engine::Screen::height()));
  auto previous = camera.targetTexture();
  camera.setTargetTexture(target);
  render::Renderer::render(camera);
  // Put back what the camera drew into before (no target for a camera that draws to the screen).
  camera.setTargetTexture(previous);
  auto texture = std::make_shared<Texture2D>("", target->width(), target->height());
  render::ReadPixels(target->pixels(),
                     render::Rect{0, 0, static_cast<float>(target->width()), static_cast<float>(target->height())},
                     *texture, 0, 0);
  texture->Apply();
  return texture;
}

engine::Task atEndOfFrame(std::function<std::shared_ptr<Texture2D>()> take, ScreenShots::Callback callback) {
  co_await engine::WaitForEndOfFrame{};
  callback(take());
}

void start(const char* operation, std::function<std::shared_ptr<Texture2D>()> take, ScreenShots::Callback callback) {
  if (!callback) {
    engine::Debug::LogError("[GKit.{0}] needs a callback: the texture is handed over only through it", operation);
    return;
  }
  CoroutineHelper::Run(atEndOfFrame(std::move(take), std::move(callback)));
}

}  // namespace

void ScreenShots::ScreenCapture(const std::string&, Callback callback) {
  start(
      "ScreenShot_ScreenCapture",
      [] {
        drawnScreen();
        return render::Renderer::CaptureScreenshotAsTexture();
      },
      std::move(callback));
}

void ScreenShots::ReadPixels(const std::string&, Callback callback) {
  start("ScreenShot_ReadPixels", &readScreen, std::move(callback));
}

void ScreenShots::ReadPixelsWithCamera(engine::Camera* camera, const std::string&, Callback callback) {
  engine::Ref<engine::Camera> ref = engine::refOf(camera);
  start(
      "ScreenShot_ReadPixelsWithCamera",
      [ref]() -> std::shared_ptr<Texture2D> {
        engine::Camera* c = ref.get();
        if (!c) {
          engine::Debug::LogError("[GKit.ScreenShot_ReadPixelsWithCamera] the camera was destroyed before the frame ended");
          return nullptr;
        }
        return readThroughCamera(*c);
      },
      std::move(callback));
}

}  // namespace shell
