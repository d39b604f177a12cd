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
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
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
  const Framebuffer* fb;      // or, when null, `mask`
  const CoverageMask* mask;
  int minX, maxX, minY, maxY;  // rows counted from the top
  // Coverage reads as white of that alpha, premultiplied.
  inline Pixel at(int x, int y) const { return fb ? fb->row(y)[x] : mask->row(y)[x] * 0x01010101u; }
};

inline Pixel sampleBilinear(const Texels& t, int64_t fx, int64_t fy) {
  int x0 = static_cast<int>(fx >> 16), y0 = static_cast<int>(fy >> 16);
  uint32_t ax = static_cast<uint32_t>((fx >> 8) & 0xff), ay = static_cast<uint32_t>((fy >> 8) & 0xff);
  int x1 = std::clamp(x0 + 1, t.minX, t.maxX), y1 = std::clamp(y0 + 1, t.minY, t.maxY);
  x0 = std::clamp(x0, t.minX, t.maxX);
  y0 = std::clamp(y0, t.minY, t.maxY);
  Pixel top = ax ? lerp(t.at(x0, y0), t.at(x1, y0), ax) : t.at(x0, y0);
  if (!ay) return top;
  Pixel bottom = ax ? lerp(t.at(x0, y1), t.at(x1, y1), ax) : t.at(x0, y1);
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
  return t.at(x, y);
}

#if defined(__SSE2__)
// Tint and source-over for four pixels whose samples are in 16-bit lanes (two pixels per register); the
// same arithmetic as Tint::apply and blend, so both give the same bytes.
class Blend4 {
 public:
  explicit Blend4(const Tint& tint)
      : identity_(tint.identity),
        t_(_mm_setr_epi16(static_cast<short>(tint.r), static_cast<short>(tint.g), static_cast<short>(tint.b),
                          static_cast<short>(tint.a), static_cast<short>(tint.r), static_cast<short>(tint.g),
                          static_cast<short>(tint.b), static_cast<short>(tint.a))) {}

  inline void store(Pixel* out, __m128i lo16, __m128i hi16) const {
    if (!identity_) {
      lo16 = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(lo16, t_), round_), 8);
      hi16 = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(hi16, t_), round_), 8);
    }
    __m128i s = _mm_packus_epi16(lo16, hi16);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero_)) == 0xffff) return;  // transparent: nothing to do
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, opaque_), opaque_)) == 0xffff) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), s);  // opaque: it replaces the target
      return;
    }
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    lo16 = over(lo16, _mm_unpacklo_epi8(d, zero_));
    hi16 = over(hi16, _mm_unpackhi_epi8(d, zero_));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(lo16, hi16));
  }
  inline void store(Pixel* out, __m128i s) const {
    store(out, _mm_unpacklo_epi8(s, zero_), _mm_unpackhi_epi8(s, zero_));
  }

 private:
  inline __m128i over(__m128i s16, __m128i d16) const {
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    __m128i v = _mm_add_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(full_, a)), round_);
    v = _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
    return _mm_add_epi16(s16, v);
  }

  bool identity_;
  __m128i t_;
  const __m128i zero_ = _mm_setzero_si128();
  const __m128i round_ = _mm_set1_epi16(128);
  const __m128i full_ = _mm_set1_epi16(255);
  const __m128i opaque_ = _mm_set1_epi32(static_cast<int>(0xff000000u));
};

// a + (b - a) * f / 256 lane-wise as lerp() does, in 16-bit lanes; f and 256 - f per lane.
inline __m128i lerp16(__m128i a, __m128i b, __m128i f, __m128i g) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, g), _mm_mullo_epi16(b, f)),
                                      _mm_set1_epi16(128)), 8);
}
#endif

// Tints `src` and blends it over `out`, n pixels.
void blendSpan(Pixel* out, const Pixel* src, int n, const Tint& tint) {
  int i = 0;
#if defined(__SSE2__)
  const Blend4 blend4(tint);
  for (; i + 4 <= n; i += 4) blend4.store(out + i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
#endif
  for (; i < n; ++i) out[i] = blend(tint.apply(src[i]), out[i]);
}

// Paints the tint through n bytes of coverage over `out`: each byte as the white pixel of that alpha.
void coverageSpan(Pixel* out, const uint8_t* coverage, int n, const Tint& tint) {
  int i = 0;
#if defined(__SSE2__)
  const Blend4 blend4(tint);
  for (; i + 4 <= n; i += 4) {
    int32_t four;
    std::memcpy(&four, coverage + i, 4);
    __m128i c = _mm_cvtsi32_si128(four);
    c = _mm_unpacklo_epi8(c, c);
    blend4.store(out + i, _mm_unpacklo_epi16(c, c));
  }
#endif
  for (; i < n; ++i) out[i] = blend(tint.apply(coverage[i] * 0x01010101u), out[i]);
}

// Texel columns `from` to `from + count - 1`, each clamped into the texels and blended vertically
// between rows r0 and r1 with weight ay (0 to 255).
void blendColumns(Pixel* cols, const Pixel* r0, const Pixel* r1, uint32_t ay, int from, int count, int minX,
                  int maxX) {
  int i = 0;
  auto scalar = [&](int k) {
    int x = std::clamp(from + k, minX, maxX);
    cols[k] = lerp(r0[x], r1[x], ay);
  };
  for (; i < count && from + i < minX; ++i) scalar(i);
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i f = _mm_set1_epi16(static_cast<short>(ay)), g = _mm_set1_epi16(static_cast<short>(256 - ay));
  for (; i + 4 <= count && from + i + 3 <= maxX; i += 4) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + from + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + from + i));
    __m128i lo = lerp16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), f, g);
    __m128i hi = lerp16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), f, g);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cols + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < count; ++i) scalar(i);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define GS_WIDE_SPANS 1
// The AVX2 paths, taken where the CPU has them: the same lane-wise arithmetic as the SSE2 ones, eight
// pixels at a time.
bool widePaths = __builtin_cpu_supports("avx2");

__attribute__((target("avx2"))) inline __m256i lerpWide(__m256i a, __m256i b, __m256i f) {
  const __m256i g = _mm256_sub_epi16(_mm256_set1_epi16(256), f);
  return _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, g), _mm256_mullo_epi16(b, f)), _mm256_set1_epi16(128)), 8);
}

__attribute__((target("avx2"))) inline __m256i overWide(__m256i s16, __m256i d16) {
  __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  __m256i v = _mm256_add_epi16(_mm256_mullo_epi16(d16, _mm256_sub_epi16(_mm256_set1_epi16(255), a)), _mm256_set1_epi16(128));
  v = _mm256_srli_epi16(_mm256_add_epi16(v, _mm256_srli_epi16(v, 8)), 8);
  return _mm256_add_epi16(s16, v);
}

// Pixels i of a bilinear span whose columns' positions (16.16, relative to cols) are start + i * step,
// eight at a time; returns how many it drew (a multiple of eight).
__attribute__((target("avx2"))) int bilinearPairsWide(Pixel* out, int m, int32_t start, int32_t step,
                                                       const Pixel* cols, const Tint& tint) {
  const __m256i zero = _mm256_setzero_si256(), round = _mm256_set1_epi16(128);
  const __m256i t = _mm256_setr_epi16(
      static_cast<short>(tint.r), static_cast<short>(tint.g), static_cast<short>(tint.b), static_cast<short>(tint.a),
      static_cast<short>(tint.r), static_cast<short>(tint.g), static_cast<short>(tint.b), static_cast<short>(tint.a),
      static_cast<short>(tint.r), static_cast<short>(tint.g), static_cast<short>(tint.b), static_cast<short>(tint.a),
      static_cast<short>(tint.r), static_cast<short>(tint.g), static_cast<short>(tint.b), static_cast<short>(tint.a));
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
  __m256i pos = _mm256_add_epi32(_mm256_set1_epi32(start), _mm256_mullo_epi32(_mm256_set1_epi32(step),
                                                                              _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
  const __m256i step8 = _mm256_set1_epi32(8 * step), weightMask = _mm256_set1_epi32(0xff);
  int i = 0;
  for (int32_t q = start; i + 8 <= m; i += 8, q += 8 * step) {
    auto pairAt = [&](int32_t at) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cols + (at >> 16))); };
    auto four = [&](int32_t at, __m128i& left, __m128i& right) {
      __m128i a = _mm_unpacklo_epi32(pairAt(at), pairAt(at + step));
      __m128i b = _mm_unpacklo_epi32(pairAt(at + 2 * step), pairAt(at + 3 * step));
      left = _mm_unpacklo_epi64(a, b), right = _mm_unpackhi_epi64(a, b);
    };
    __m128i l0, r0, l1, r1;
    four(q, l0, r0);
    four(q + 4 * step, l1, r1);
    const __m256i left = _mm256_set_m128i(l1, l0), right = _mm256_set_m128i(r1, r0);
    // Per 128-bit lane, as the SSE2 path does for each group of four.
    __m256i w16 = _mm256_packs_epi32(_mm256_and_si256(_mm256_srli_epi32(pos, 8), weightMask), zero);
    pos = _mm256_add_epi32(pos, step8);
    w16 = _mm256_unpacklo_epi16(w16, w16);
    const __m256i fLo = _mm256_unpacklo_epi32(w16, w16), fHi = _mm256_unpackhi_epi32(w16, w16);
    __m256i lo16 = lerpWide(_mm256_unpacklo_epi8(left, zero), _mm256_unpacklo_epi8(right, zero), fLo);
    __m256i hi16 = lerpWide(_mm256_unpackhi_epi8(left, zero), _mm256_unpackhi_epi8(right, zero), fHi);
    if (!tint.identity) {
      lo16 = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(lo16, t), round), 8);
      hi16 = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(hi16, t), round), 8);
    }
    const __m256i s = _mm256_packus_epi16(lo16, hi16);
    if (_mm256_testz_si256(s, s)) continue;  // transparent: nothing to do
    auto* o = reinterpret_cast<__m256i*>(out + i);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(s, opaque), opaque)) == -1) {
      _mm256_storeu_si256(o, s);  // opaque: it replaces the target
      continue;
    }
    const __m256i d = _mm256_loadu_si256(o);
    lo16 = overWide(lo16, _mm256_unpacklo_epi8(d, zero));
    hi16 = overWide(hi16, _mm256_unpackhi_epi8(d, zero));
    _mm256_storeu_si256(o, _mm256_packus_epi16(lo16, hi16));
  }
  return i;
}
#endif

// An unrotated bilinear span in one pass over its pixels: the texel columns it reads are blended
// vertically once (magnified sprites reuse each across pixels), then each pixel blends its two columns,
// is tinted and goes over the target. False when the span reads too many columns for the buffer.
bool bilinearSpan(Pixel* out, int n, int64_t fx, int64_t dfx, const Pixel* r0, const Pixel* r1, uint32_t ay,
                  int minX, int maxX, const Tint& tint) {
  constexpr int kChunk = 256, kColumns = 1024;
  Pixel cols[kColumns + 2];
#if defined(__SSE2__)
  const Blend4 blend4(tint);
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
#endif
  for (int done = 0; done < n; done += kChunk) {
    const int m = std::min(kChunk, n - done);
    const int64_t first = fx + done * dfx, last = first + (m - 1) * dfx;
    const int64_t lo = std::min(first, last) >> 16, hi = (std::max(first, last) >> 16) + 1;
    if (hi - lo + 1 > kColumns) return false;
    const int from = static_cast<int>(lo);
    blendColumns(cols, r0, r1, ay, from, static_cast<int>(hi - lo + 1), minX, maxX);
    Pixel* o = out + done;
    int64_t p = first;
    int i = 0;
#if defined(__SSE2__)
    // Positions relative to the first column fit 32 bits (at most kColumns columns of 16.16).
    const auto step = static_cast<int32_t>(dfx);
    int32_t start = static_cast<int32_t>(first - (lo << 16));
#if GS_WIDE_SPANS
    if (widePaths) {
      i = bilinearPairsWide(o, m, start, step, cols, tint);
      p += i * dfx;
      start += i * step;
    }
#endif
    __m128i pos = _mm_setr_epi32(start, start + step, start + 2 * step, start + 3 * step);
    const __m128i step4 = _mm_set1_epi32(4 * step), weightMask = _mm_set1_epi32(0xff);
    for (int32_t q = start; i + 4 <= m; i += 4, p += 4 * dfx, q += 4 * step) {
      auto pairAt = [&](int32_t at) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cols + (at >> 16))); };
      __m128i a = _mm_unpacklo_epi32(pairAt(q), pairAt(q + step));
      __m128i b = _mm_unpacklo_epi32(pairAt(q + 2 * step), pairAt(q + 3 * step));
      __m128i left = _mm_unpacklo_epi64(a, b), right = _mm_unpackhi_epi64(a, b);
      __m128i w16 = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(pos, 8), weightMask), zero);
      pos = _mm_add_epi32(pos, step4);
      w16 = _mm_unpacklo_epi16(w16, w16);
      __m128i fLo = _mm_unpacklo_epi32(w16, w16), fHi = _mm_unpackhi_epi32(w16, w16);
      __m128i lo16 = lerp16(_mm_unpacklo_epi8(left, zero), _mm_unpacklo_epi8(right, zero), fLo, _mm_sub_epi16(full, fLo));
      __m128i hi16 = lerp16(_mm_unpackhi_epi8(left, zero), _mm_unpackhi_epi8(right, zero), fHi, _mm_sub_epi16(full, fHi));
      blend4.store(o + i, lo16, hi16);
    }
#endif
    for (; i < m; ++i, p += dfx) {
      const Pixel* c = cols + ((p >> 16) - from);
      o[i] = blend(tint.apply(lerp(c[0], c[1], static_cast<uint32_t>((p >> 8) & 0xff))), o[i]);
    }
  }
  return true;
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

void Rasterizer::draw(Framebuffer& target, const Quad& q) { draw(target, q, PixelBox::of(target)); }

namespace {

// A parallelogram p = origin + s * e1 + t * e2 with (s, t) in [0, 1)^2, or the triangle s, t >= 0,
// s + t < 1, in target pixels; and the texel position (x from the left, y from the top, texel centres at
// whole numbers) at its origin and per unit of s and t.
struct Shape {
  glm::dvec2 origin, e1, e2;
  bool triangle = false;
  glm::dvec2 texel0{0.0}, texelS{0.0}, texelT{0.0};
  // Edges drawn with coverage: s = 0, s = 1, t = 0, t = 1, s + t = 1. Off, a pixel is in when its centre is.
  bool smooth[5] = {false, false, false, false, false};
  // Two triangles sharing an edge both cut it with this one line (from `from` along `along`), one keeping
  // the pixel centres on its left or on it, the other the rest, so that every pixel goes to exactly one;
  // `shared` is that edge of the triangle (0: s = 0, 4: s + t = 1).
  bool split = false;
  int shared = 0;
  bool keepLeft = false;
  glm::dvec2 from{0.0}, along{0.0};
};

// Where a linear function of the pixel centre's x along a row is wanted in [lo, hi): value = a + b * x.
inline void clipRange(double a, double b, double lo, double hi, double& xlo, double& xhi) {
  if (b == 0.0) {
    if (!(a >= lo && a < hi)) xhi = xlo - 1.0;
    return;
  }
  double x0 = (lo - a) / b, x1 = (hi - a) / b;
  if (b > 0) {
    xlo = std::max(xlo, x0);
    xhi = std::min(xhi, x1);
  } else {
    xlo = std::max(xlo, x1);
    xhi = std::min(xhi, x0);
  }
}

inline Pixel scaled(Pixel p, uint32_t coverage) {  // coverage 0 to 256
  return makePixel((red(p) * coverage + 128) >> 8, (green(p) * coverage + 128) >> 8, (blue(p) * coverage + 128) >> 8,
                   (alpha(p) * coverage + 128) >> 8);
}

class ShapeDrawer {
 public:
  ShapeDrawer(Framebuffer& target, const Quad& q, const PixelBox& pixels, const PixelBox& region,
              const Texels* texels)
      : target_(target), q_(q), pixels_(pixels), region_(region), texels_(texels), tint_(tintOf(q.color)),
        gray_(q.effect == QuadEffect::Grayscale) {}

  void draw(const Shape& shape) {
    const glm::dvec2 c0 = shape.origin, e1 = shape.e1, e2 = shape.e2;
    const double det = e1.x * e2.y - e1.y * e2.x;
    if (!(std::fabs(det) > 1e-12)) return;
    // Inverse: s = A (x - c0.x) + B (y - c0.y), t = C (x - c0.x) + D (y - c0.y).
    const double A = e2.y / det, B = -e2.x / det, C = -e1.y / det, D = e1.x / det;
    // Half a pixel in units of s, t and s + t: how far coverage reaches past a smooth edge.
    const double hs = 0.5 * std::hypot(A, B), ht = 0.5 * std::hypot(C, D), hu = 0.5 * std::hypot(A + C, B + D);
    const bool* smooth = shape.smooth;
    const bool anySmooth = smooth[0] || smooth[1] || smooth[2] || smooth[3] || smooth[4];
    const double inf = std::numeric_limits<double>::infinity();
    const bool sOpen = shape.split && shape.shared == 0, uOpen = shape.split && shape.shared == 4;
    const double sLo = sOpen ? -inf : smooth[0] ? -hs : 0.0, sHi = shape.triangle ? inf : smooth[1] ? 1.0 + hs : 1.0;
    const double tLo = smooth[2] ? -ht : 0.0, tHi = shape.triangle ? inf : smooth[3] ? 1.0 + ht : 1.0;
    const double uHi = uOpen ? inf : smooth[4] ? 1.0 + hu : 1.0;
    // cross(along, p - from) along a row at height y: a + b x, worked out alike in both triangles, which
    // keep it at or above 0 and below 0.
    auto splitRange = [&](double y, double& xlo, double& xhi) {
      if (!shape.split) return;
      const double a = shape.along.x * (y - shape.from.y) + shape.along.y * shape.from.x, b = -shape.along.y;
      if (shape.keepLeft)
        clipRange(a, b, 0.0, inf, xlo, xhi);
      else
        clipRange(a, b, -inf, 0.0, xlo, xhi);
    };

    const int H = target_.height();
    dfx_ = dfy_ = 0;
    if (texels_) {
      // Steps per pixel along x.
      const auto stepX = fixed(A * shape.texelS.x + C * shape.texelT.x);
      const auto stepY = fixed(A * shape.texelS.y + C * shape.texelT.y);
      if (!stepX || !stepY) return;  // a texture squeezed to nothing or stretched beyond counting
      dfx_ = *stepX, dfy_ = *stepY;
    }
    const int64_t dfx = dfx_, dfy = dfy_;
    const int rowBegin = std::max(pixels_.y0, region_.y0), rowEnd = std::min(pixels_.y1, region_.y1);
    for (int py = rowBegin; py < rowEnd; ++py) {
      const double cy = py + 0.5 - c0.y;
      const double sa = B * cy - A * c0.x, ta = D * cy - C * c0.x;  // s = sa + A x, t = ta + C x
      double lo = pixels_.x0 + 0.5, hi = pixels_.x1 + 0.5;
      clipRange(sa, A, sLo, sHi, lo, hi);
      clipRange(ta, C, tLo, tHi, lo, hi);
      if (shape.triangle) clipRange(sa + ta, A + C, -inf, uHi, lo, hi);
      splitRange(py + 0.5, lo, hi);
      const int x0 = pixelAt(lo, pixels_.x0, pixels_.x1), x1 = pixelAt(hi, pixels_.x0, pixels_.x1);
      if (x0 >= std::min(x1, region_.x1) || std::max(x0, region_.x0) >= x1) continue;
      // Texel position at the span's first pixel; every other pixel's is a whole number of steps on.
      int64_t fx = 0, fy = 0;
      if (texels_) {
        const double cx = x0 + 0.5 - c0.x;
        const double s = A * cx + B * cy, t = C * cx + D * cy;
        auto startX = fixed(shape.texel0.x + s * shape.texelS.x + t * shape.texelT.x);
        auto startY = fixed(shape.texel0.y + s * shape.texelS.y + t * shape.texelT.y);
        if (!startX || !startY) continue;
        fx = *startX, fy = *startY;
      }
      Pixel* row = target_.row(H - 1 - py);
      // Pixels wholly inside every smooth edge are drawn plainly; the others take their coverage.
      int in0 = x0, in1 = x1;
      if (anySmooth) {
        double ilo = x0 + 0.5, ihi = x1 + 0.5;
        clipRange(sa, A, sOpen ? -inf : smooth[0] ? hs : 0.0, shape.triangle ? inf : smooth[1] ? 1.0 - hs : 1.0, ilo, ihi);
        clipRange(ta, C, smooth[2] ? ht : 0.0, shape.triangle ? inf : smooth[3] ? 1.0 - ht : 1.0, ilo, ihi);
        if (shape.triangle) clipRange(sa + ta, A + C, -inf, uOpen ? inf : smooth[4] ? 1.0 - hu : 1.0, ilo, ihi);
        in0 = pixelAt(ilo, x0, x1);
        in1 = std::max(in0, pixelAt(ihi, x0, x1));
        auto edge = [&](int from, int to) {
          from = std::max(from, region_.x0), to = std::min(to, region_.x1);
          for (int x = from; x < to; ++x) {
            const double cx = x + 0.5 - c0.x;
            const double s = A * cx + B * cy, t = C * cx + D * cy;
            double cover = 1.0;
            auto edgeCover = [&](bool on, double inside, double half) {
              if (on) cover *= std::clamp(inside / (2.0 * half) + 0.5, 0.0, 1.0);
            };
            edgeCover(smooth[0], s, hs);
            edgeCover(smooth[1], 1.0 - s, hs);
            edgeCover(smooth[2], t, ht);
            edgeCover(smooth[3], 1.0 - t, ht);
            edgeCover(smooth[4], 1.0 - s - t, hu);
            auto coverage = static_cast<uint32_t>(std::lround(cover * 256.0));
            if (coverage == 0) continue;
            const int64_t k = x - x0;
            Pixel p = sample(fx + k * dfx, fy + k * dfy);
            if (coverage < 256) p = scaled(p, coverage);
            row[x] = blend(p, row[x]);
          }
        };
        edge(x0, in0);
        edge(in1, x1);
      }
      const int from = std::max(in0, region_.x0), to = std::min(in1, region_.x1);
      if (from < to) span(row + from, to - from, fx + (from - x0) * dfx, fy + (from - x0) * dfy);
    }
  }

 private:
  // The shaded colour at a texel position (or the solid colour).
  Pixel sample(int64_t fx, int64_t fy) const {
    Pixel p = texels_ ? tint_.apply(q_.pointSample ? sampleNearest(*texels_, fx, fy) : sampleBilinear(*texels_, fx, fy))
                      : tint_.apply(makePixel(255, 255, 255, 255));
    return gray_ ? grayscale(p) : p;
  }

  // n pixels from `out`, texel position (fx, fy) at the first.
  void span(Pixel* out, int n, int64_t fx, int64_t fy) const {
    if (!texels_) {
      fillSolidSpan(out, n, sample(0, 0));
      return;
    }
    const Texels& texels = *texels_;
    if (texels.mask) {
      coverage(out, n, fx, fy);
      return;
    }
    const Framebuffer& tex = *texels.fb;
    // Texels one to one with pixels: a blended copy of a row.
    if (dfxIsOne() && (fx & 0xffff) == 0 && (fy & 0xffff) == 0) {
      int sx = static_cast<int>(fx >> 16), sy = std::clamp(static_cast<int>(fy >> 16), texels.minY, texels.maxY);
      const Pixel* src = tex.row(sy);
      if (!gray_ && sx >= texels.minX && sx + n - 1 <= texels.maxX) {
        blendSpan(out, src + sx, n, tint_);
        return;
      }
      for (int i = 0; i < n; ++i) out[i] = blend(shade(src[std::clamp(sx + i, texels.minX, texels.maxX)]), out[i]);
      return;
    }
    if (q_.pointSample) {
      for (int i = 0; i < n; ++i, fx += dfx_, fy += dfy_) out[i] = blend(shade(sampleNearest(texels, fx, fy)), out[i]);
      return;
    }
    if (dfy_ == 0) {
      // Unrotated: the two source rows and their weight hold for the whole span.
      if (!gray_) {
        int y0 = static_cast<int>(fy >> 16);
        const Pixel* r0 = tex.row(std::clamp(y0, texels.minY, texels.maxY));
        const Pixel* r1 = tex.row(std::clamp(y0 + 1, texels.minY, texels.maxY));
        auto ay = static_cast<uint32_t>((fy >> 8) & 0xff);
        if (bilinearSpan(out, n, fx, dfx_, r0, r1, ay, texels.minX, texels.maxX, tint_)) return;
      }
      const Columns columns(texels, fy);
      columns.run(n, fx, dfx_, [&](int i, Pixel p) {
        if (p) out[i] = blend(shade(p), out[i]);  // transparent texels leave the target alone
      });
      return;
    }
    for (int i = 0; i < n; ++i, fx += dfx_, fy += dfy_) out[i] = blend(shade(sampleBilinear(texels, fx, fy)), out[i]);
  }

  // A span of a coverage mask: glyphs drawn at their size go byte for pixel, the rest sample it.
  void coverage(Pixel* out, int n, int64_t fx, int64_t fy) const {
    const Texels& texels = *texels_;
    if (dfxIsOne() && (fx & 0xffff) == 0 && (fy & 0xffff) == 0) {
      int sx = static_cast<int>(fx >> 16), sy = std::clamp(static_cast<int>(fy >> 16), texels.minY, texels.maxY);
      if (!gray_ && sx >= texels.minX && sx + n - 1 <= texels.maxX) {
        coverageSpan(out, texels.mask->row(sy) + sx, n, tint_);
        return;
      }
      for (int i = 0; i < n; ++i) out[i] = blend(shade(texels.at(std::clamp(sx + i, texels.minX, texels.maxX), sy)), out[i]);
      return;
    }
    for (int i = 0; i < n; ++i, fx += dfx_, fy += dfy_)
      out[i] = blend(shade(q_.pointSample ? sampleNearest(texels, fx, fy) : sampleBilinear(texels, fx, fy)), out[i]);
  }

  Pixel shade(Pixel p) const {
    p = tint_.apply(p);
    return gray_ ? grayscale(p) : p;
  }
  bool dfxIsOne() const { return dfx_ == 65536 && dfy_ == 0; }

  Framebuffer& target_;
  const Quad& q_;
  const PixelBox pixels_;
  const PixelBox region_;
  const Texels* texels_;
  const Tint tint_;
  const bool gray_;
  int64_t dfx_ = 0, dfy_ = 0;  // texel steps per pixel along x of the shape being drawn
};

}  // namespace

void Rasterizer::draw(Framebuffer& target, const Quad& q, const PixelBox& region) {
  if (q.triangles) {
    const Rect part{static_cast<float>(region.x0), static_cast<float>(region.y0),
                    static_cast<float>(region.x1 - region.x0), static_cast<float>(region.y1 - region.y0)};
    return TriangleRasterizer::draw(target, *q.triangles, q.clip ? q.clip->intersect(part) : part);
  }
  if (target.empty() || !q.finite()) return;
  const int W = target.width(), H = target.height();
  const glm::dvec2 c[4] = {q.corners[0], q.corners[1], q.corners[2], q.corners[3]};
  // Rotated or skewed quads have smooth edges; rectangles keep whole-pixel edges (and their speed).
  const bool axisAligned = (c[0].x == c[1].x && c[2].x == c[3].x && c[0].y == c[3].y && c[1].y == c[2].y) ||
                           (c[0].y == c[1].y && c[2].y == c[3].y && c[0].x == c[3].x && c[1].x == c[2].x);
  // The fourth corner where the first three put it, within a thousandth of a pixel per pixel of size.
  const glm::dvec2 off = c[0] + c[2] - c[1] - c[3];
  const double extent = std::max({std::fabs(c[2].x - c[0].x), std::fabs(c[2].y - c[0].y), std::fabs(c[3].x - c[1].x),
                                  std::fabs(c[3].y - c[1].y), 1.0});
  const bool parallelogram = std::max(std::fabs(off.x), std::fabs(off.y)) <= 1e-3 * extent;

  // Pixel box: the quad's bounds (and the half pixel a smooth edge reaches past them), the clip and the
  // target (y up).
  Rect bounds = q.bounds();
  if (!axisAligned) bounds = {bounds.x - 0.5f, bounds.y - 0.5f, bounds.width + 1.0f, bounds.height + 1.0f};
  Rect box = bounds.intersect(Rect{0, 0, static_cast<float>(W), static_cast<float>(H)});
  if (q.clip) box = box.intersect(*q.clip);
  if (box.empty()) return;
  PixelBox pixels{std::max(0, static_cast<int>(std::ceil(box.x - 0.5f))), std::max(0, static_cast<int>(std::ceil(box.y - 0.5f))),
                  std::min(W, static_cast<int>(std::ceil(box.xMax() - 0.5f))),
                  std::min(H, static_cast<int>(std::ceil(box.yMax() - 0.5f)))};
  if (pixels.empty() || pixels.intersect(region).empty()) return;

  std::optional<Texels> texels;
  glm::dvec2 t[4] = {};  // texel positions of the corners
  glm::dvec2 uvSize{0.0};  // texels across the uv rectangle
  const bool masked = q.coverage && !q.coverage->empty();
  if (masked || (q.texture && !q.texture->empty())) {
    const int texW = masked ? q.coverage->width() : q.texture->width();
    const int texH = masked ? q.coverage->height() : q.texture->height();
    const double TW = texW, TH = texH;
    texels = Texels{masked ? nullptr : q.texture, masked ? q.coverage : nullptr, 0, 0, 0, 0};
    texels->minX = texelIndex(std::floor(q.uv.x * TW), 0, texW - 1);
    texels->maxX = texelIndex(std::ceil(q.uv.xMax() * TW) - 1, texels->minX, texW - 1);
    texels->minY = texelIndex(std::floor((1.0 - q.uv.yMax()) * TH), 0, texH - 1);
    texels->maxY = texelIndex(std::ceil((1.0 - q.uv.y) * TH) - 1, texels->minY, texH - 1);
    const double left = q.uv.x * TW - 0.5, right = left + q.uv.width * TW;
    const double bottom = (1.0 - q.uv.y) * TH - 0.5, top = bottom - q.uv.height * TH;
    t[0] = {left, bottom}, t[1] = {left, top}, t[2] = {right, top}, t[3] = {right, bottom};
    uvSize = {q.uv.width * TW, q.uv.height * TH};
  }
  ShapeDrawer drawer(target, q, pixels, region, texels ? &*texels : nullptr);
  if (parallelogram) {
    // p = c0 + s (c3 - c0) + t (c1 - c0): texel x follows s and texel y follows t.
    Shape shape{c[0], c[3] - c[0], c[1] - c[0]};
    shape.texel0 = t[0], shape.texelS = {uvSize.x, 0.0}, shape.texelT = {0.0, -uvSize.y};
    for (int e = 0; e < 4; ++e) shape.smooth[e] = !axisAligned;
    drawer.draw(shape);
    return;
  }
  // Any other four corners: the triangles top-left, top-right, bottom-left and bottom-left,
  // bottom-right, top-right, each mapping its corners' texels. They share the diagonal from the
  // bottom-left corner to the top-right one, drawn hard and in only one of them.
  Shape upper{c[1], c[2] - c[1], c[0] - c[1], true};
  upper.texel0 = t[1], upper.texelS = t[2] - t[1], upper.texelT = t[0] - t[1];
  upper.smooth[0] = upper.smooth[2] = true;  // its left and top edges; s + t = 1 is the diagonal
  const glm::dvec2 diagonal = c[2] - c[0];
  const bool upperLeft = diagonal.x * (c[1].y - c[0].y) - diagonal.y * (c[1].x - c[0].x) > 0;
  upper.split = true, upper.shared = 4, upper.keepLeft = upperLeft, upper.from = c[0], upper.along = diagonal;
  drawer.draw(upper);
  Shape lower{c[0], c[3] - c[0], c[2] - c[0], true};
  lower.texel0 = t[0], lower.texelS = t[3] - t[0], lower.texelT = t[2] - t[0];
  lower.smooth[2] = lower.smooth[4] = true;  // its bottom and right edges; s = 0 is the diagonal
  lower.split = true, lower.shared = 0, lower.keepLeft = !upperLeft, lower.from = c[0], lower.along = diagonal;
  drawer.draw(lower);
}

bool Rasterizer::setWidePaths(bool on) {
#if GS_WIDE_SPANS
  widePaths = on && __builtin_cpu_supports("avx2");
  return widePaths;
#else
  (void)on;
  return false;
#endif
}

void Rasterizer::draw(Framebuffer& target, std::span<const Quad> quads) { draw(target, quads, PixelBox::of(target)); }

void Rasterizer::draw(Framebuffer& target, std::span<const Quad> quads, const PixelBox& region) {
  for (const Quad& q : quads) draw(target, q, region);
}

}  // namespace render
