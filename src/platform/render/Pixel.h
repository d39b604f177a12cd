#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/engine/Color.h"

namespace render {

// A premultiplied RGBA8 pixel, laid out in memory as the bytes R, G, B, A (so a row of them is a row of
// an RGBA image): on the little-endian hosts we build for, R is the low byte.
using Pixel = uint32_t;

constexpr Pixel makePixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return r | (g << 8) | (b << 16) | (a << 24);
}
constexpr uint32_t red(Pixel p) { return p & 0xff; }
constexpr uint32_t green(Pixel p) { return (p >> 8) & 0xff; }
constexpr uint32_t blue(Pixel p) { return (p >> 16) & 0xff; }
constexpr uint32_t alpha(Pixel p) { return p >> 24; }

inline uint32_t toByte(float v) {
  if (!(v > 0.0f)) return 0;  // also NaN
  if (v >= 1.0f) return 255;
  return static_cast<uint32_t>(std::lround(v * 255.0f));
}

// Premultiplies a straight-alpha colour.
inline Pixel premultiplied(const engine::Color& c) {
  float a = std::clamp(c.a, 0.0f, 1.0f);
  return makePixel(toByte(c.r * a), toByte(c.g * a), toByte(c.b * a), toByte(a));
}
// Straight-alpha bytes from premultiplied ones (rounded; transparent stays 0, 0, 0, 0).
inline Pixel unpremultiplied(Pixel p) {
  uint32_t a = alpha(p);
  if (a == 255 || a == 0) return a == 0 ? 0 : p;
  auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
  return makePixel(un(red(p)), un(green(p)), un(blue(p)), a);
}
inline engine::Color toColor(Pixel straight) {
  return {red(straight) / 255.0f, green(straight) / 255.0f, blue(straight) / 255.0f, alpha(straight) / 255.0f};
}

}  // namespace render
