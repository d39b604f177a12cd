#include "platform/render/FrameRecord.h"

#include <cmath>

#include "platform/render/DrawThreads.h"
#include "platform/render/TextureSource.h"
#include "platform/render/text/TextLayout.h"

namespace render {
namespace {

// The pixels a quad may touch, with a pixel to spare on each side.
PixelBox pixelsOf(const Quad& q, int width, int height) {
  Rect r = q.bounds();
  if (q.clip) r = r.intersect(*q.clip);
  auto clampTo = [](double v, int lo, int hi) { return !(v > lo) ? lo : v > hi ? hi : static_cast<int>(v); };
  return {clampTo(std::floor(r.x) - 1, 0, width), clampTo(std::floor(r.y) - 1, 0, height),
          clampTo(std::ceil(r.xMax()) + 1, 0, width), clampTo(std::ceil(r.yMax()) + 1, 0, height)};
}

bool samePixels(const Quad& a, const Quad& b) {
  return a.corners == b.corners && a.texture == b.texture && a.coverage == b.coverage && a.uv == b.uv && a.color == b.color && a.clip == b.clip &&
         a.effect == b.effect && a.pointSample == b.pointSample;
}

uint64_t stampOf(const Quad& q) {
  if (q.triangles) return 0;  // a mesh's triangle list is rebuilt every frame: always drawn again
  // A glyph page only gains glyphs beside those already drawn, until the cache starts afresh.
  if (q.coverage) return GlyphCache::holds(q.coverage) ? GlyphCache::generation() << 1 | 1 : 0;
  if (!q.texture) return 1;  // a solid colour
  return TextureSource::stampOf(q.texture);
}

void addBox(std::vector<PixelBox>& boxes, PixelBox box) {
  if (box.empty()) return;
  for (auto it = boxes.begin(); it != boxes.end();) {
    PixelBox o = it->intersect(box);
    if (o.x0 <= o.x1 && o.y0 <= o.y1) {  // overlapping or touching: one box
      box = {std::min(box.x0, it->x0), std::min(box.y0, it->y0), std::max(box.x1, it->x1), std::max(box.y1, it->y1)};
      it = boxes.erase(it);
      it = boxes.begin();  // the larger box may now reach others
      continue;
    }
    ++it;
  }
  boxes.push_back(box);
  if (boxes.size() > FrameRecord::kMaxRectangles) {
    PixelBox all = boxes[0];
    for (const PixelBox& b : boxes)
      all = {std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1), std::max(all.y1, b.y1)};
    boxes = {all};
  }
}

}  // namespace

void FrameRecord::reset() {
  ops_.clear();
  quads_.clear();
}

void FrameRecord::addClear(Pixel color) { ops_.push_back({true, color, 0, 0}); }

void FrameRecord::addQuads(std::span<const Quad> quads) {
  for (const Quad& q : quads) {
    ops_.push_back({false, 0, quads_.size(), stampOf(q)});
    quads_.push_back(q);
  }
}

std::vector<PixelBox> FrameRecord::changedSince(const FrameRecord& previous, int width, int height) const {
  const PixelBox all{0, 0, width, height};
  auto same = [](const FrameRecord& ra, const Op& a, const FrameRecord& rb, const Op& b) {
    if (a.clear != b.clear) return false;
    if (a.clear) return a.color == b.color;
    return a.stamp != 0 && a.stamp == b.stamp && samePixels(ra.quads_[a.quad], rb.quads_[b.quad]);
  };
  // The operations both frames share at the start and at the end; a pixel that no other operation of
  // either frame touches saw the same operations in the same order.
  const std::vector<Op>&a = ops_, &b = previous.ops_;
  size_t front = 0;
  while (front < a.size() && front < b.size() && same(*this, a[front], previous, b[front])) ++front;
  size_t back = 0;
  while (back < a.size() - front && back < b.size() - front &&
         same(*this, a[a.size() - 1 - back], previous, b[b.size() - 1 - back]))
    ++back;
  std::vector<PixelBox> boxes;
  auto mark = [&](const FrameRecord& r, const std::vector<Op>& ops, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) addBox(boxes, ops[i].clear ? all : pixelsOf(r.quads_[ops[i].quad], width, height));
  };
  mark(*this, a, front, a.size() - back);
  mark(previous, b, front, b.size() - back);
  return boxes;
}

void FrameRecord::draw(Framebuffer& target, const PixelBox& region) const {
  const PixelBox box = region.intersect(PixelBox::of(target));
  if (box.empty()) return;
  const Quad* pending = nullptr;
  size_t count = 0;
  auto flush = [&] {
    if (count) DrawThreads::draw(target, std::span<const Quad>(pending, count), box);
    count = 0;
  };
  for (const Op& op : ops_) {
    if (!op.clear) {
      if (count == 0) pending = &quads_[op.quad];
      ++count;
      continue;
    }
    flush();
    for (int y = box.y0; y < box.y1; ++y) {
      Pixel* row = target.row(target.height() - 1 - y);
      std::fill(row + box.x0, row + box.x1, op.color);
    }
  }
  flush();
}

}  // namespace render
