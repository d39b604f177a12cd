#pragma once

#include <span>

#include "platform/render/Framebuffer.h"
#include "platform/render/Quad.h"
#include "platform/render/Rasterizer.h"

namespace render {

// Draws quads with several threads: the region is cut into bands of rows, which the calling thread and
// worker threads take in turn, each drawing every quad clipped to its band. The pixels are the same
// bytes for every thread count. Main thread only.
class DrawThreads {
 public:
  static constexpr unsigned kMaxThreads = 8;
  // The cores available, at most kMaxThreads.
  static unsigned defaultCount();
  static unsigned count();
  // Threads drawing a frame, the calling one included: 0 chooses defaultCount(), more than kMaxThreads
  // is kMaxThreads.
  static void setCount(unsigned threads);

  static void draw(Framebuffer& target, std::span<const Quad> quads, const PixelBox& region);
};

}  // namespace render
