#include "platform/render/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace render {
namespace {

constexpr uint32_t kLow = 0x00ff00ffu;

// round(v / 255) in each of the two 16-bit lanes of v (each lane at most 255 * 255).
inline uint32_t div255Lanes(uint32_t v) {
  v += 0x00800080u;
  return ((v + ((v >> 8) & kLow)) >> 8) & kLow;
}

// Source over destination, both premultiplied.
inline Pixel blend(Pixel src, Pixel dst) {
  uint32_t sa = alpha(src);
  if (sa == 255) return src;
  if (sa == 0) return dst;
  uint32_t inv = 255 - sa;
  uint32_t rb = div255Lanes((dst & kLow) * inv);
  uint32_t ag = div255Lanes(((dst >> 8) & kLow) * inv);
  return src + (rb | (ag << 8));
}

// Channels scaled by a premultiplied tint whose channels run 0 to 256.
struct Tint {
  uint32_t r, g, b, a;
  bool identity;
  inline Pixel apply(Pixel p) const {
    if (identity) return p;
    return makePixel((red(p) * r + 128) >> 8, (green(p) * g + 128) >> 8, (blue(p) * b + 128) >> 8,
                     (alpha(p) * a + 128) >> 8);
  }
};

Tint tintOf(const engine::Color& c) {
  auto to256 = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 256.0f)); };
  float a = std::clamp(c.a, 0.0f, 1.0f);
  Tint t{to256(c.r * a), to256(c.g * a), to256(c.b * a), to256(a), false};
  t.identity = t.r == 256 && t.g == 256 && t.b == 256 && t.a == 256;
  return t;
}

inline Pixel grayscale(Pixel p) {
  uint32_t l = (77 * red(p) + 150 * green(p) + 29 * blue(p) + 128) >> 8;
  l = std::min(l, alpha(p));  // stays a valid premultiplied colour
  return makePixel(l, l, l, alpha(p));
}

// Interpolates two pixels lane-wise with a weight f from 0 to 256 towards b.
inline Pixel lerp(Pixel a, Pixel b, uint32_t f) {
  uint32_t g = 256 - f;
  uint32_t rb = (((a & kLow) * g + (b & kLow) * f + 0x00800080u) >> 8) & kLow;
  uint32_t ag = ((((a >> 8) & kLow) * g + ((b >> 8) & kLow) * f + 0x00800080u) >> 8) & kLow;
  return rb | (ag << 8);
}

// The texels a quad may read: its uv rectangle, so neighbours in an atlas never bleed in.
struct Texels {
  const Framebuffer* fb;
  int minX, maxX, minY, maxY;  // rows counted from the top
};

inline Pixel sampleBilinear(const Texels& t, int64_t fx, int64_t fy) {
  int x0 = static_cast<int>(fx >> 16), y0 = static_cast<int>(fy >> 16);
  uint32_t ax = static_cast<uint32_t>((fx >> 8) & 0xff), ay = static_cast<uint32_t>((fy >> 8) & 0xff);
  int x1 = std::clamp(x0 + 1, t.minX, t.maxX), y1 = std::clamp(y0 + 1, t.minY, t.maxY);
  x0 = std::clamp(x0, t.minX, t.maxX);
  y0 = std::clamp(y0, t.minY, t.maxY);
  const Pixel* r0 = t.fb->row(y0);
  const Pixel* r1 = t.fb->row(y1);
  Pixel top = ax ? lerp(r0[x0], r0[x1], ax) : r0[x0];
  if (!ay) return top;
  Pixel bottom = ax ? lerp(r1[x0], r1[x1], ax) : r1[x0];
  return lerp(top, bottom, ay);
}

inline Pixel sampleNearest(const Texels& t, int64_t fx, int64_t fy) {
  int x = std::clamp(static_cast<int>((fx + 0x8000) >> 16), t.minX, t.maxX);
  int y = std::clamp(static_cast<int>((fy + 0x8000) >> 16), t.minY, t.maxY);
  return t.fb->row(y)[x];
}

// The range of x (pixel centres) where a + b * x lies in [0, 1).
inline void clipInterval(double a, double b, double& lo, double& hi) {
  if (b == 0.0) {
    if (!(a >= 0.0 && a < 1.0)) hi = lo - 1.0;
    return;
  }
  double x0 = -a / b, x1 = (1.0 - a) / b;
  if (b > 0) {
    lo = std::max(lo, x0);
    hi = std::min(hi, x1);
  } else {
    lo = std::max(lo, x1);
    hi = std::min(hi, x0);
  }
}

void fillSolidSpan(Pixel* out, int n, Pixel c) {
  if (alpha(c) == 255) {
    std::fill(out, out + n, c);
    return;
  }
  for (int i = 0; i < n; ++i) out[i] = blend(c, out[i]);
}

}  // namespace

void Rasterizer::draw(Framebuffer& target, const Quad& q) {
  if (target.empty() || !q.finite()) return;
  const int W = target.width(), H = target.height();

  // Pixel box: the quad's bounds, the clip and the target (y up).
  Rect box = q.bounds().intersect(Rect{0, 0, static_cast<float>(W), static_cast<float>(H)});
  if (q.clip) box = box.intersect(*q.clip);
  if (box.empty()) return;
  int py0 = std::max(0, static_cast<int>(std::ceil(box.y - 0.5f)));
  int py1 = std::min(H, static_cast<int>(std::ceil(box.yMax() - 0.5f)));
  int px0 = std::max(0, static_cast<int>(std::ceil(box.x - 0.5f)));
  int px1 = std::min(W, static_cast<int>(std::ceil(box.xMax() - 0.5f)));
  if (py0 >= py1 || px0 >= px1) return;

  // (s, t) in [0, 1)^2 over the parallelogram: p = c0 + s * e1 + t * e2.
  const glm::dvec2 c0 = q.corners[0];
  const glm::dvec2 e1 = glm::dvec2(q.corners[3]) - c0, e2 = glm::dvec2(q.corners[1]) - c0;
  double det = e1.x * e2.y - e1.y * e2.x;
  if (!(std::fabs(det) > 1e-12)) return;
  // Inverse: s = A (x - c0.x) + B (y - c0.y), t = C (x - c0.x) + D (y - c0.y).
  double A = e2.y / det, B = -e2.x / det, C = -e1.y / det, D = e1.x / det;

  Tint tint = tintOf(q.color);
  const bool gray = q.effect == QuadEffect::Grayscale;

  if (!q.texture || q.texture->empty()) {
    Pixel c = tint.apply(makePixel(255, 255, 255, 255));
    if (gray) c = grayscale(c);
    for (int py = py0; py < py1; ++py) {
      double cy = py + 0.5 - c0.y;
      double lo = px0 + 0.5, hi = px1 + 0.5;
      clipInterval(B * cy - A * c0.x, A, lo, hi);  // s as a function of the pixel centre x
      clipInterval(D * cy - C * c0.x, C, lo, hi);
      int x0 = std::max(px0, static_cast<int>(std::ceil(lo - 0.5)));
      int x1 = std::min(px1, static_cast<int>(std::ceil(hi - 0.5)));
      if (x0 < x1) fillSolidSpan(target.row(H - 1 - py) + x0, x1 - x0, c);
    }
    return;
  }

  const Framebuffer& tex = *q.texture;
  const double TW = tex.width(), TH = tex.height();
  Texels texels{&tex, 0, 0, 0, 0};
  texels.minX = std::clamp(static_cast<int>(std::floor(q.uv.x * TW)), 0, tex.width() - 1);
  texels.maxX = std::clamp(static_cast<int>(std::ceil(q.uv.xMax() * TW)) - 1, texels.minX, tex.width() - 1);
  texels.minY = std::clamp(static_cast<int>(std::floor((1.0 - q.uv.yMax()) * TH)), 0, tex.height() - 1);
  texels.maxY = std::clamp(static_cast<int>(std::ceil((1.0 - q.uv.y) * TH)) - 1, texels.minY, tex.height() - 1);

  // Texel position (x from the left, y from the top, at texel centres) per unit of s and t.
  const double tx0 = q.uv.x * TW - 0.5, txS = q.uv.width * TW;
  const double ty0 = (1.0 - q.uv.y) * TH - 0.5, tyT = -q.uv.height * TH;
  // Steps per pixel along x.
  const int64_t dfx = std::llround(A * txS * 65536.0), dfy = std::llround(C * tyT * 65536.0);

  // One loop per kind of shading, so the common untinted case carries no per-pixel tests for it.
  auto rows = [&](auto shade) {
    for (int py = py0; py < py1; ++py) {
      double cy = py + 0.5 - c0.y;
      double lo = px0 + 0.5, hi = px1 + 0.5;
      clipInterval(B * cy - A * c0.x, A, lo, hi);
      clipInterval(D * cy - C * c0.x, C, lo, hi);
      int x0 = std::max(px0, static_cast<int>(std::ceil(lo - 0.5)));
      int x1 = std::min(px1, static_cast<int>(std::ceil(hi - 0.5)));
      if (x0 >= x1) continue;
      double cx = x0 + 0.5 - c0.x;
      double s = A * cx + B * cy, t = C * cx + D * cy;
      int64_t fx = std::llround((tx0 + s * txS) * 65536.0), fy = std::llround((ty0 + t * tyT) * 65536.0);
      Pixel* out = target.row(H - 1 - py) + x0;
      const int n = x1 - x0;

      // Texels one to one with pixels: a blended copy of a row.
      if (dfx == 65536 && dfy == 0 && (fx & 0xffff) == 0 && (fy & 0xffff) == 0) {
        int sx = static_cast<int>(fx >> 16), sy = std::clamp(static_cast<int>(fy >> 16), texels.minY, texels.maxY);
        const Pixel* src = tex.row(sy);
        for (int i = 0; i < n; ++i) {
          Pixel p = shade(src[std::clamp(sx + i, texels.minX, texels.maxX)]);
          out[i] = blend(p, out[i]);
        }
        continue;
      }
      if (q.pointSample) {
        for (int i = 0; i < n; ++i, fx += dfx, fy += dfy) {
          Pixel p = shade(sampleNearest(texels, fx, fy));
          out[i] = blend(p, out[i]);
        }
        continue;
      }
      if (dfy == 0) {
        // Unrotated: the two source rows and their weight hold for the whole span.
        int y0 = static_cast<int>(fy >> 16);
        uint32_t ay = static_cast<uint32_t>((fy >> 8) & 0xff);
        const Pixel* r0 = tex.row(std::clamp(y0, texels.minY, texels.maxY));
        const Pixel* r1 = tex.row(std::clamp(y0 + 1, texels.minY, texels.maxY));
        // Columns blended vertically once per texel column: magnified sprites reuse them across pixels.
        int lastX = std::numeric_limits<int>::min();
        Pixel left = 0, right = 0;
        for (int i = 0; i < n; ++i, fx += dfx) {
          int x = static_cast<int>(fx >> 16);
          if (x != lastX) {
            lastX = x;
            int x0 = std::clamp(x, texels.minX, texels.maxX), x1 = std::clamp(x + 1, texels.minX, texels.maxX);
            left = ay ? lerp(r0[x0], r1[x0], ay) : r0[x0];
            right = ay ? lerp(r0[x1], r1[x1], ay) : r0[x1];
          }
          if ((left | right) == 0) continue;  // transparent texels leave the target alone
          uint32_t ax = static_cast<uint32_t>((fx >> 8) & 0xff);
          Pixel p = ax ? lerp(left, right, ax) : left;
          p = shade(p);
          out[i] = blend(p, out[i]);
        }
        continue;
      }
      for (int i = 0; i < n; ++i, fx += dfx, fy += dfy) {
        Pixel p = shade(sampleBilinear(texels, fx, fy));
        out[i] = blend(p, out[i]);
      }
    }
  };
  if (tint.identity && !gray)
    rows([](Pixel p) { return p; });
  else if (!gray)
    rows([&tint](Pixel p) { return tint.apply(p); });
  else
    rows([&tint](Pixel p) { return grayscale(tint.apply(p)); });
}

void Rasterizer::draw(Framebuffer& target, std::span<const Quad> quads) {
  for (const Quad& q : quads) draw(target, q);
}

}  // namespace render
