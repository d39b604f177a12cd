/*
 * Draws indexed triangles by testing pixel centres with barycentric weights. `draw` limits the
 * work to the target and the clip and passes each valid index triple to `fill`, which walks the
 * triangle's bounding box, interpolates colour and texture coordinate, and blends through `over`.
 * Positions have y up while framebuffer rows run from the top, so both reading and writing flip
 * the row.
 */
#include "platform/render/TriangleRasterizer.h"

#include <algorithm>
#include <cmath>

namespace render {
namespace {

// Twice the signed area of a, b, p: positive when p lies left of the line from a to b.
inline float edge(glm::vec2 a, glm::vec2 b, glm::vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

inline Pixel sample(const Framebuffer& texture, glm::vec2 uv) {
  const int w = texture.width(), h = texture.height();
  // Taking off the floor wraps negatives too: -0.25 becomes 0.75, column 3 of a texture 4 wide. A
  // tiny negative can round to exactly 1, hence the min below.
  const float u = uv.x - std::floor(uv.x), v = uv.y - std::floor(uv.y);
  const int x = std::min(w - 1, static_cast<int>(u * static_cast<float>(w)));
  const int y = std::min(h - 1, static_cast<int>(v * static_cast<float>(h)));
  return texture.at(x, h - 1 - y);
}

inline uint32_t channel(float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

inline Pixel over(Pixel src, Pixel dst) {
  const uint32_t inv = 255 - alpha(src);
  // Adding 127 rounds the division: under a source alpha of 128, a destination of 200 keeps 25527
  // / 255 = 100. The cap matters when a source channel exceeds its alpha.
  auto mix = [inv](uint32_t s, uint32_t d) { return std::min<uint32_t>(255, s + (d * inv + 127) / 255); };
  return makePixel(mix(red(src), red(dst)), mix(green(src), green(dst)), mix(blue(src), blue(dst)),
                   mix(alpha(src), alpha(dst)));
}

void fill(Framebuffer& target, const TriangleList& list, const TriangleVertex& a, const TriangleVertex& b,
          const TriangleVertex& c, const Rect& box) {
  const float area = edge(a.position, b.position, c.position);
  if (!(std::fabs(area) > 0.0f)) return;  // degenerate (or NaN)
  const float x0 = std::min({a.position.x, b.position.x, c.position.x});
  const float x1 = std::max({a.position.x, b.position.x, c.position.x});
  const float y0 = std::min({a.position.y, b.position.y, c.position.y});
  const float y1 = std::max({a.position.y, b.position.y, c.position.y});
  // Each bound becomes the first pixel whose centre is at or past it: 2.3 gives pixel 2 (centre
  // 2.5), and an upper bound of 5.5 gives 5, which the loop excludes.
  const int px0 = std::max(static_cast<int>(std::ceil(std::max(x0, box.x) - 0.5f)), 0);
  const int px1 = std::min(static_cast<int>(std::ceil(std::min(x1, box.xMax()) - 0.5f)), target.width());
  const int py0 = std::max(static_cast<int>(std::ceil(std::max(y0, box.y) - 0.5f)), 0);
  const int py1 = std::min(static_cast<int>(std::ceil(std::min(y1, box.yMax()) - 0.5f)), target.height());
  // Carries the sign of the area, so weights inside are positive for either winding.
  const float inv = 1.0f / area;
  for (int py = py0; py < py1; ++py) {
    Pixel* row = target.row(target.height() - 1 - py);
    for (int px = px0; px < px1; ++px) {
      const glm::vec2 p(static_cast<float>(px) + 0.5f, static_cast<float>(py) + 0.5f);
      const float wa = edge(b.position, c.position, p) * inv;
      const float wb = edge(c.position, a.position, p) * inv;
      const float wc = 1.0f - wa - wb;
      if (wa < 0 || wb < 0 || wc < 0) continue;
      glm::vec4 color = a.color * wa + b.color * wb + c.color * wc;
      if (list.texture && !list.texture->empty()) {
        const Pixel t = sample(*list.texture, a.uv * wa + b.uv * wb + c.uv * wc);
        color *= glm::vec4(red(t), green(t), blue(t), alpha(t)) / 255.0f;
      }
      row[px] = over(makePixel(channel(color.r), channel(color.g), channel(color.b), channel(color.a)), row[px]);
    }
  }
}

}  // namespace

void TriangleRasterizer::draw(Framebuffer& target, const TriangleList& list, const std::optional<Rect>& clip) {
  if (target.empty()) return;
  Rect box{0, 0, static_cast<float>(target.width()), static_cast<float>(target.height())};
  if (clip) box = box.intersect(*clip);
  if (box.empty()) return;
  const size_t n = list.vertices.size();
  for (size_t i = 0; i + 2 < list.indices.size(); i += 3) {
    const uint32_t ia = list.indices[i], ib = list.indices[i + 1], ic = list.indices[i + 2];
    // An index past the vertices drops just this triangle.
    if (ia >= n || ib >= n || ic >= n) continue;
    fill(target, list, list.vertices[ia], list.vertices[ib], list.vertices[ic], box);
  }
}

}  // namespace render
