#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/render/Framebuffer.h"
#include "platform/render/Quad.h"
#include "platform/render/Rasterizer.h"

namespace render {

// What one frame drew into a target, in order: clears and quads. Comparing two frames' records tells
// which rectangles can differ between them; drawing a record inside those rectangles only, over the
// previous frame's pixels, gives the same bytes as drawing it whole.
class FrameRecord {
 public:
  // Rectangles kept apart before they are merged into their bounds.
  static constexpr size_t kMaxRectangles = 8;

  void reset();
  void addClear(Pixel color);
  void addQuads(std::span<const Quad> quads);
  bool empty() const { return ops_.empty(); }

  // Where this frame's pixels may differ from `previous`'s in a width x height target: around the
  // operations that are not the same in both (moved, tinted, added, removed), and around quads whose
  // texture may have been written since (any but textures' drawing copies and glyph pages).
  std::vector<PixelBox> changedSince(const FrameRecord& previous, int width, int height) const;
  // Draws the operations into `target`, only inside `region`.
  void draw(Framebuffer& target, const PixelBox& region) const;

 private:
  struct Op {
    bool clear;
    Pixel color;      // of a clear
    size_t quad;      // index into quads_
    uint64_t stamp;   // of the quad's texture's contents: 0 when they cannot be vouched for
  };
  std::vector<Op> ops_;
  std::vector<Quad> quads_;
};

}  // namespace render
