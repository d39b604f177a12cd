#include "PixmanRival.h"

#include <algorithm>
#include <cmath>

namespace bench {
namespace {

// Pixels are R, G, B, A in memory; pixman's fast paths are for a8r8g8b8 (B, G, R, A). Over treats red
// and blue alike, so every image is declared a8r8g8b8 and solid colours swap red and blue to match.
constexpr pixman_format_code_t kFormat = PIXMAN_a8r8g8b8;

pixman_color_t colorOf(const engine::Color& c) {
  auto channel = [](float v) { return static_cast<uint16_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 65535.0f)); };
  float a = std::clamp(c.a, 0.0f, 1.0f);
  return {channel(c.b * a), channel(c.g * a), channel(c.r * a), channel(a)};
}

int texelIndex(double v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : static_cast<int>(v); }

}  // namespace

PixmanRival::PixmanRival(render::Framebuffer& target, bool componentAlphaTint)
    : target_(target), componentAlphaTint_(componentAlphaTint) {
  dest_ = pixman_image_create_bits(kFormat, target.width(), target.height(), target.pixels().data(),
                                   target.width() * 4);
}

PixmanRival::~PixmanRival() {
  for (auto& [texture, image] : images_) pixman_image_unref(image);
  pixman_image_unref(dest_);
}

pixman_image_t* PixmanRival::rgbaImage(const render::Framebuffer& texture) {
  auto it = images_.find(&texture);
  if (it != images_.end()) return it->second;
  auto* pixels = const_cast<render::Pixel*>(texture.pixels().data());
  pixman_image_t* image =
      pixman_image_create_bits(kFormat, texture.width(), texture.height(), pixels, texture.width() * 4);
  return images_.emplace(&texture, image).first->second;
}

void PixmanRival::draw(std::span<const render::Quad> quads) {
  for (const render::Quad& q : quads) draw(q);
}

void PixmanRival::draw(const render::Quad& q) {
  const int W = target_.width(), H = target_.height();
  render::Rect box = q.bounds().intersect({0, 0, static_cast<float>(W), static_cast<float>(H)});
  if (q.clip) box = box.intersect(*q.clip);
  int px0 = static_cast<int>(std::ceil(box.x - 0.5f)), px1 = static_cast<int>(std::ceil(box.xMax() - 0.5f));
  int py0 = static_cast<int>(std::ceil(box.y - 0.5f)), py1 = static_cast<int>(std::ceil(box.yMax() - 0.5f));
  px0 = std::max(px0, 0), py0 = std::max(py0, 0), px1 = std::min(px1, W), py1 = std::min(py1, H);
  if (px0 >= px1 || py0 >= py1) return;
  const int destY = H - py1, width = px1 - px0, height = py1 - py0;

  pixman_color_t color = colorOf(q.color);
  const bool masked = q.coverage && !q.coverage->empty();
  if (!masked && (!q.texture || q.texture->empty())) {
    pixman_image_t* solid = pixman_image_create_solid_fill(&color);
    pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, dest_, 0, 0, 0, 0, px0, destY, width, height);
    pixman_image_unref(solid);
    return;
  }

  // The texels the quad may read, as an image of their own whose edges pad outwards.
  const int texW = masked ? q.coverage->width() : q.texture->width();
  const int texH = masked ? q.coverage->height() : q.texture->height();
  const double TW = texW, TH = texH;
  int minX = texelIndex(std::floor(q.uv.x * TW), 0, texW - 1);
  int maxX = texelIndex(std::ceil(q.uv.xMax() * TW) - 1, minX, texW - 1);
  int minY = texelIndex(std::floor((1.0 - q.uv.yMax()) * TH), 0, texH - 1);
  int maxY = texelIndex(std::ceil((1.0 - q.uv.y) * TH) - 1, minY, texH - 1);
  pixman_image_t* sub;
  if (masked) {
    // pixman wants rows aligned to four bytes (the pages' are): the sub-image starts at the aligned
    // column at or before minX.
    int shift = minX & 3;
    auto* bytes = const_cast<uint8_t*>(q.coverage->row(minY) + minX - shift);
    sub = pixman_image_create_bits(PIXMAN_a8, maxX - minX + 1 + shift, maxY - minY + 1,
                                   reinterpret_cast<uint32_t*>(bytes), texW);
    minX -= shift;
  } else {
    auto* pixels = const_cast<render::Pixel*>(q.texture->row(minY) + minX);
    sub = pixman_image_create_bits(kFormat, maxX - minX + 1, maxY - minY + 1, pixels, texW * 4);
  }
  pixman_image_set_repeat(sub, PIXMAN_REPEAT_PAD);
  pixman_image_set_filter(sub, q.pointSample ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);

  // Destination pixel (X, Y from the top) to texel position, both with pixel centres at +0.5.
  const double c0x = q.corners[0].x, c0y = q.corners[0].y;
  const double e1x = q.corners[3].x - c0x, e1y = q.corners[3].y - c0y;
  const double e2x = q.corners[1].x - c0x, e2y = q.corners[1].y - c0y;
  const double det = e1x * e2y - e1y * e2x;
  const double A = e2y / det, B = -e2x / det, C = -e1y / det, D = e1x / det;
  const double txS = q.uv.width * TW, tyT = -q.uv.height * TH;
  pixman_f_transform f{};
  f.m[0][0] = txS * A;
  f.m[0][1] = -txS * B;
  f.m[0][2] = q.uv.x * TW - minX + txS * (-A * c0x + B * (H - c0y));
  f.m[1][0] = tyT * C;
  f.m[1][1] = -tyT * D;
  f.m[1][2] = (1.0 - q.uv.y) * TH - minY + tyT * (-C * c0x + D * (H - c0y));
  f.m[2][2] = 1.0;
  pixman_transform_t t;
  pixman_transform_from_pixman_f_transform(&t, &f);
  pixman_image_set_transform(sub, &t);

  pixman_image_t* solid = pixman_image_create_solid_fill(&color);
  if (masked) {
    pixman_image_composite32(PIXMAN_OP_OVER, solid, sub, dest_, 0, 0, px0, destY, px0, destY, width, height);
  } else if (q.color == engine::Color::white()) {
    pixman_image_composite32(PIXMAN_OP_OVER, sub, nullptr, dest_, px0, destY, 0, 0, px0, destY, width, height);
  } else {
    // Component alpha multiplies each channel by the tint's; with it off, the colour of the tint is
    // left out (less work than the frame's, the lower bound).
    if (componentAlphaTint_) pixman_image_set_component_alpha(solid, 1);
    pixman_image_composite32(PIXMAN_OP_OVER, sub, solid, dest_, px0, destY, 0, 0, px0, destY, width, height);
  }
  pixman_image_unref(solid);
  pixman_image_unref(sub);
}

}  // namespace bench
