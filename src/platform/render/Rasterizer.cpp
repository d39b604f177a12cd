#include "platform/render/Rasterizer.h"
#include "platform/render/TriangleRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Bilinear samples along an unrotated span: the two source rows and their weight hold for the whole
// span, and each texel column is blended vertically once, so magnified sprites reuse it across pixels.
class Columns {
 public:
  Columns(const Texels& t, int64_t fy) : t_(t) {
    int y0 = static_cast<int>(fy >> 16);
    ay_ = static_cast<uint32_t>((fy >> 8) & 0xff);
    r0_ = t.fb->row(std::clamp(y0, t.minY, t.maxY));
    r1_ = t.fb->row(std::clamp(y0 + 1, t.minY, t.maxY));
  }
  // Calls f(i, sample) for the n pixels of a span starting at fx; state stays in locals so the compiler
  // keeps it in registers while f writes pixels.
  template <class F>
  inline void run(int n, int64_t fx, int64_t dfx, F f) const {
    const Pixel *r0 = r0_, *r1 = r1_;
    const uint32_t ay = ay_;
    const int minX = t_.minX, maxX = t_.maxX;
    int lastX = std::numeric_limits<int>::min();
    Pixel left = 0, right = 0;
    for (int i = 0; i < n; ++i, fx += dfx) {
      int x = static_cast<int>(fx >> 16);
      if (x != lastX) {
        lastX = x;
        int x0 = std::clamp(x, minX, maxX), x1 = std::clamp(x + 1, minX, maxX);
        left = ay ? lerp(r0[x0], r1[x0], ay) : r0[x0];
        right = ay ? lerp(r0[x1], r1[x1], ay) : r0[x1];
      }
      uint32_t ax = static_cast<uint32_t>((fx >> 8) & 0xff);
      f(i, ax ? lerp(left, right, ax) : left);
    }
  }

 private:
  const Texels& t_;
  const Pixel* r0_;
  const Pixel* r1_;
  uint32_t ay_;
};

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

// Tints `src` and blends it over `out`, n pixels; the same arithmetic as Tint::apply and blend, four
// pixels at a time where SSE2 is there (every x86-64), so both give the same bytes.
void blendSpan(Pixel* out, const Pixel* src, int n, const Tint& tint) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i round = _mm_set1_epi16(128);
  const __m128i full = _mm_set1_epi16(255);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
  const __m128i t = _mm_setr_epi16(static_cast<short>(tint.r), static_cast<short>(tint.g), static_cast<short>(tint.b),
                                   static_cast<short>(tint.a), static_cast<short>(tint.r), static_cast<short>(tint.g),
                                   static_cast<short>(tint.b), static_cast<short>(tint.a));
  auto shadeBlend = [&](__m128i s16, __m128i d16) {
    if (!tint.identity) s16 = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(s16, t), round), 8);
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    __m128i v = _mm_add_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(full, a)), round);
    v = _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
    return _mm_add_epi16(s16, v);
  };
  for (; i + 4 <= n; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xffff) continue;  // transparent: nothing to do
    if (tint.identity && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, opaque), opaque)) == 0xffff) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), s);  // opaque: it replaces the target
      continue;
    }
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
    __m128i lo = shadeBlend(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    __m128i hi = shadeBlend(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) out[i] = blend(tint.apply(src[i]), out[i]);
}

// A texel index from a coordinate that may be far outside (or not a number): clamped before the cast.
int texelIndex(double v, int lo, int hi) {
  if (!(v >= lo)) return lo;
  if (v >= hi) return hi;
  return static_cast<int>(v);
}

// 16.16 fixed point from a texel coordinate; none for mappings too extreme to step through a span.
std::optional<int64_t> fixed(double v) {
  double f = v * 65536.0;
  if (!(std::fabs(f) < 1e13)) return std::nullopt;  // also keeps a span's steps far from overflowing
  return std::llround(f);
}

// The first pixel whose centre is at or right of x, within [lo, hi] (x may be far out, or NaN for none).
int pixelAt(double x, int lo, int hi) {
  double p = std::ceil(x - 0.5);
  if (!(p > lo)) return x != x ? hi : lo;
  return p >= hi ? hi : static_cast<int>(p);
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
  if (q.triangles) return TriangleRasterizer::draw(target, *q.triangles, q.clip);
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
      int x0 = pixelAt(lo, px0, px1), x1 = pixelAt(hi, px0, px1);
      if (x0 < x1) fillSolidSpan(target.row(H - 1 - py) + x0, x1 - x0, c);
    }
    return;
  }

  const Framebuffer& tex = *q.texture;
  const double TW = tex.width(), TH = tex.height();
  Texels texels{&tex, 0, 0, 0, 0};
  texels.minX = texelIndex(std::floor(q.uv.x * TW), 0, tex.width() - 1);
  texels.maxX = texelIndex(std::ceil(q.uv.xMax() * TW) - 1, texels.minX, tex.width() - 1);
  texels.minY = texelIndex(std::floor((1.0 - q.uv.yMax()) * TH), 0, tex.height() - 1);
  texels.maxY = texelIndex(std::ceil((1.0 - q.uv.y) * TH) - 1, texels.minY, tex.height() - 1);

  // Texel position (x from the left, y from the top, at texel centres) per unit of s and t.
  const double tx0 = q.uv.x * TW - 0.5, txS = q.uv.width * TW;
  const double ty0 = (1.0 - q.uv.y) * TH - 0.5, tyT = -q.uv.height * TH;
  // Steps per pixel along x.
  const auto stepX = fixed(A * txS), stepY = fixed(C * tyT);
  if (!stepX || !stepY) return;  // a texture squeezed to nothing or stretched beyond counting
  const int64_t dfx = *stepX, dfy = *stepY;

  // One loop per kind of shading, so the common untinted case carries no per-pixel tests for it.
  // Without an effect, spans go through blendSpan.
  const bool plain = !gray;
  auto rows = [&](auto shade) {
    for (int py = py0; py < py1; ++py) {
      double cy = py + 0.5 - c0.y;
      double lo = px0 + 0.5, hi = px1 + 0.5;
      clipInterval(B * cy - A * c0.x, A, lo, hi);
      clipInterval(D * cy - C * c0.x, C, lo, hi);
      int x0 = pixelAt(lo, px0, px1), x1 = pixelAt(hi, px0, px1);
      if (x0 >= x1) continue;
      double cx = x0 + 0.5 - c0.x;
      double s = A * cx + B * cy, t = C * cx + D * cy;
      auto startX = fixed(tx0 + s * txS), startY = fixed(ty0 + t * tyT);
      if (!startX || !startY) continue;
      int64_t fx = *startX, fy = *startY;
      Pixel* out = target.row(H - 1 - py) + x0;
      const int n = x1 - x0;

      // Texels one to one with pixels: a blended copy of a row.
      if (dfx == 65536 && dfy == 0 && (fx & 0xffff) == 0 && (fy & 0xffff) == 0) {
        int sx = static_cast<int>(fx >> 16), sy = std::clamp(static_cast<int>(fy >> 16), texels.minY, texels.maxY);
        const Pixel* src = tex.row(sy);
        if (plain && sx >= texels.minX && sx + n - 1 <= texels.maxX) {
          blendSpan(out, src + sx, n, tint);
          continue;
        }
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
        const Columns columns(texels, fy);
        if (plain) {  // sampled into a buffer, then tinted and blended a chunk at a time
          Pixel samples[256];
          for (int done = 0; done < n; done += 256) {
            int m = std::min(256, n - done);
            columns.run(m, fx + done * dfx, dfx, [&samples](int i, Pixel p) { samples[i] = p; });
            blendSpan(out + done, samples, m, tint);
          }
          continue;
        }
        columns.run(n, fx, dfx, [&](int i, Pixel p) {
          if (p) out[i] = blend(shade(p), out[i]);  // transparent texels leave the target alone
        });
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

void Rasterizer::blit(const Framebuffer& source, Framebuffer& target) {
  target.clear(Pixel{0});
  if (&source == &target || source.empty()) return;
  Quad q = Quad::axisAligned({0, 0, static_cast<float>(target.width()), static_cast<float>(target.height())});
  q.texture = &source;
  draw(target, q);
}

void Rasterizer::draw(Framebuffer& target, std::span<const Quad> quads) {
  for (const Quad& q : quads) draw(target, q);
}

}  // namespace render
