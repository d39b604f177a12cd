/*
 * Evaluates the easing curves at chosen points and compares the results with exact or approximate
 * values. The first test walks the whole enum for rules that hold for each curve, the second
 * checks single points, and the third samples the curves that leave the range from 0 to 1.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/tween/Ease.h"

using tween::Ease;

namespace {

// Relies on the enum running from 0 without gaps and on InOutBounce being last; a curve added
// after it would not be tested.
constexpr int kCurves = static_cast<int>(Ease::InOutBounce) + 1;

TEST(EaseTest, EveryCurveRunsFromZeroToOneAndIsNamed) {
  for (int i = 0; i < kCurves; ++i) {
    auto ease = static_cast<Ease>(i);
    SCOPED_TRACE(std::string(tween::nameOf(ease)));
    EXPECT_FLOAT_EQ(tween::evaluate(ease, 0.0f), 0.0f);
    EXPECT_NEAR(tween::evaluate(ease, 1.0f), 1.0f, 1e-6);
    EXPECT_EQ(tween::evaluate(ease, -3.0f), 0.0f);
    EXPECT_EQ(tween::evaluate(ease, 7.0f), 1.0f);
    // Times outside 0 to 1 are held at the ends, and a time that is not a number counts as the
    // start.
    EXPECT_EQ(tween::evaluate(ease, std::nanf("")), 0.0f);
    // In-out curves pass the middle at half the change.
    if (tween::nameOf(ease).starts_with("InOut")) {
      EXPECT_NEAR(tween::evaluate(ease, 0.5f), 0.5f, 1e-6);
    }
    EXPECT_EQ(tween::easeNamed(tween::nameOf(ease)), ease);
  }
  // Names are looked up without regard to case.
  EXPECT_EQ(tween::easeNamed("outcubic"), Ease::OutCubic);
  EXPECT_FALSE(tween::easeNamed("Wobbly").has_value());
}

TEST(EaseTest, KnownValuesOfTheCurves) {
  // Values follow from the curve formulas: OutCubic at 0.5 is 1 - 0.5^3 = 0.875, InExpo at 0.5 is
  // 2^-5 = 0.03125, and InCirc at 0.6 is 1 - sqrt(1 - 0.36) = 0.2. InBounce mirrors OutBounce.
  struct Case {
    Ease ease;
    float t, expected;
  } cases[] = {
      {Ease::Linear, 0.3f, 0.3f},          {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},        {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},      {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InQuart, 0.5f, 0.0625f},      {Ease::OutQuint, 0.5f, 0.96875f},
      {Ease::InSine, 0.5f, 1 - std::cos(3.14159265f / 4)},
      {Ease::OutSine, 0.5f, std::sin(3.14159265f / 4)},
      {Ease::InExpo, 0.5f, 0.03125f},      {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InCirc, 0.6f, 0.2f},          {Ease::OutCirc, 0.4f, 0.8f},
      {Ease::OutBounce, 1 / 2.75f, 1.0f},  // the first arc lands at the end value
      {Ease::OutBounce, 2 / 2.75f, 1.0f},  {Ease::InBounce, 1 - 1 / 2.75f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(tween::nameOf(c.ease)) + " at " + std::to_string(c.t));
    EXPECT_NEAR(tween::evaluate(c.ease, c.t), c.expected, 1e-5);
  }
}

TEST(EaseTest, BackAndElasticCurvesOvershoot) {
  // Each extreme starts at the opposite end of the range, so the samples have to move it.
  float lowestInBack = 1, highestOutBack = 0, highestOutElastic = 0, lowestInElastic = 1;
  for (int i = 1; i < 100; ++i) {
    float t = i / 100.0f;
    lowestInBack = std::min(lowestInBack, tween::evaluate(Ease::InBack, t));
    highestOutBack = std::max(highestOutBack, tween::evaluate(Ease::OutBack, t));
    highestOutElastic = std::max(highestOutElastic, tween::evaluate(Ease::OutElastic, t));
    lowestInElastic = std::min(lowestInElastic, tween::evaluate(Ease::InElastic, t));
  }
  EXPECT_NEAR(lowestInBack, -0.1f, 0.01f);  // about 10% back before going on
  EXPECT_NEAR(highestOutBack, 1.1f, 0.01f);
  EXPECT_GT(highestOutElastic, 1.3f);
  EXPECT_LT(lowestInElastic, -0.3f);
}

}  // namespace
