/*
 * Saves drawn frames to disk from a renderer callback: Start validates the interval and the
 * folder, then registers a listener that writes the due frames until a write fails or the object
 * is destroyed.
 */
#include "platform/window/FrameCapture.h"

#include <filesystem>

#include <fmt/format.h>

#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "platform/render/Framebuffer.h"
#include "platform/render/Renderer.h"

namespace window {

// Zero-padding keeps the names in frame order when sorted as text, up to frame 999999; longer
// numbers simply widen.
std::string FrameCapture::fileName(uint64_t frame) { return fmt::format("frame-{0:06}.png", frame); }

std::unique_ptr<FrameCapture> FrameCapture::Start(const std::string& folder, int every) {
  // This also keeps zero out of the listener's modulo.
  if (every < 1) {
    engine::Debug::LogError("[FrameCapture] capture every {0} frames: the interval must be 1 or more", every);
    return nullptr;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // Writing a probe file is the one sure test that frames can be written there.
  const std::string probe = engine::files::join(folder, ".capture-probe");
  std::string why;
  if (ec || !engine::files::writeAtomic(probe, "", &why)) {
    engine::Debug::LogError("[FrameCapture] cannot write frames into {0}: {1}", folder, ec ? ec.message() : why);
    return nullptr;
  }
  std::filesystem::remove(probe, ec);

  std::unique_ptr<FrameCapture> capture(new FrameCapture(folder, every));
  // The listener keeps this raw pointer, which stays valid when the unique_ptr is moved; the
  // destructor unregisters the listener before the object goes.
  FrameCapture* self = capture.get();
  render::Renderer::install();
  capture->listener_ = render::Renderer::addFrameListener([self](const render::Framebuffer& screen, uint64_t frame) {
    // Counting starts at frame 1: with every_ at 3, frames 1, 4 and 7 are written.
    if (self->failed_ || (frame - 1) % static_cast<uint64_t>(self->every_) != 0) return;
    if (screen.writePng(engine::files::join(self->folder_, fileName(frame)))) {
      ++self->written_;
    } else {
      // The renderer logged why; one failure is enough to know the folder stopped taking frames.
      self->failed_ = true;
      engine::Debug::LogError("[FrameCapture] stopped writing frames into {0}", self->folder_);
    }
  });
  return capture;
}

FrameCapture::~FrameCapture() {
  if (listener_) render::Renderer::removeFrameListener(listener_);
}

}  // namespace window
