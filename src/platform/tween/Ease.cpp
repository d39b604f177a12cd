/*
 * Computes easing curves from a small set of in-curves, with out and inOut deriving the other two
 * forms by mirroring. evaluate settles both ends of the range first and then picks the curve, so
 * the formulas need to be right only between 0 and 1. easeNamed and nameOf translate between
 * curves and their names through the shared table kEaseNames. Nothing here keeps state.
 */
#include "platform/tween/Ease.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

namespace tween {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;  // overshoot of the back curves (about 10%)

// The in-out form of an in-curve: the in-curve over the first half, mirrored over the second.
template <class In>
float inOut(In in, float t) {
  // For the square, 0.25 gives 0.5 * 0.5 / 2 = 0.125 and 0.75 gives 1 - 0.125 = 0.875. The halves
  // meet at 0.5 because an in-curve ends at 1.
  return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}

// The out form of an in-curve: mirrored in time and value.
template <class In>
float out(In in, float t) {
  // For the square, 0.25 gives 1 - 0.75 * 0.75 = 0.4375.
  return 1 - in(1 - t);
}

float power(float t, int n) { return std::pow(t, static_cast<float>(n)); }
float inSine(float t) { return 1 - std::cos(t * kPi / 2); }
// The bare formula would leave 2^-10, about 0.001, at 0.
float inExpo(float t) { return t <= 0 ? 0 : std::pow(2.0f, 10 * t - 10); }
// The clamp keeps a t above 1 from giving the root of a negative number, which is NaN.
float inCirc(float t) { return 1 - std::sqrt(std::max(0.0f, 1 - t * t)); }
// Dips to about -0.1 near t = 0.42 before it rises to 1.
float inBack(float t) { return (kBack + 1) * t * t * t - kBack * t * t; }

float inElastic(float t) {
  if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
  // The sine repeats every 0.3 of t while its amplitude doubles every 0.1.
  return -std::pow(2.0f, 10 * t - 10) * std::sin((10 * t - 10.75f) * (2 * kPi / 3));
}

// Bounce is written in its out form and inBounce mirrors it, the reverse of the other curves.
float outBounce(float t) {
  // Four parabolic arcs, each a lower bounce than the one before.
  constexpr float k = 7.5625f, d = 2.75f;
  // k is d squared, so this arc reaches exactly 1 at t = 1 / d.
  if (t < 1 / d) return k * t * t;
  if (t < 2 / d) {
    // Shifts t to the middle of the arc: the value is 0.75 there and 0.25 higher, at 1, on both
    // edges.
    t -= 1.5f / d;
    return k * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return k * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return k * t * t + 0.984375f;
}
float inBounce(float t) { return 1 - outBounce(1 - t); }

}  // namespace

float evaluate(Ease ease, float t) {
  if (!(t > 0)) return 0;  // also NaN
  if (t >= 1) return 1;
  // Binds the exponent, giving the one-argument curve that out and inOut expect.
  auto pow = [](int n) { return [n](float x) { return power(x, n); }; };
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return inSine(t);
    case Ease::OutSine: return out(inSine, t);
    case Ease::InOutSine: return inOut(inSine, t);
    case Ease::InQuad: return pow(2)(t);
    case Ease::OutQuad: return out(pow(2), t);
    case Ease::InOutQuad: return inOut(pow(2), t);
    case Ease::InCubic: return pow(3)(t);
    case Ease::OutCubic: return out(pow(3), t);
    case Ease::InOutCubic: return inOut(pow(3), t);
    case Ease::InQuart: return pow(4)(t);
    case Ease::OutQuart: return out(pow(4), t);
    case Ease::InOutQuart: return inOut(pow(4), t);
    case Ease::InQuint: return pow(5)(t);
    case Ease::OutQuint: return out(pow(5), t);
    case Ease::InOutQuint: return inOut(pow(5), t);
    case Ease::InExpo: return inExpo(t);
    case Ease::OutExpo: return out(inExpo, t);
    case Ease::InOutExpo: return inOut(inExpo, t);
    case Ease::InCirc: return inCirc(t);
    case Ease::OutCirc: return out(inCirc, t);
    case Ease::InOutCirc: return inOut(inCirc, t);
    case Ease::InElastic: return inElastic(t);
    case Ease::OutElastic: return out(inElastic, t);
    case Ease::InOutElastic: return inOut(inElastic, t);
    case Ease::InBack: return inBack(t);
    case Ease::OutBack: return out(inBack, t);
    case Ease::InOutBack: return inOut(inBack, t);
    case Ease::InBounce: return inBounce(t);
    case Ease::OutBounce: return outBounce(t);
    case Ease::InOutBounce: return inOut(inBounce, t);
  }
  // Reached only by a value that is none of the enumerators, which then runs linearly.
  return t;
}

std::optional<Ease> easeNamed(std::string_view name) {
  auto same = [](std::string_view a, std::string_view b) {
    // Sizes are compared first because this form of std::equal reads as many characters of b as a
    // has. The casts matter because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
  };
  for (const auto& entry : kEaseNames)
    if (same(entry.name, name)) return entry.value;
  return std::nullopt;
}

// A value missing from the table reads as "Linear", in line with how evaluate treats it.
std::string_view nameOf(Ease ease) { return engine::enumName(kEaseNames, ease).value_or("Linear"); }

}  // namespace tween
