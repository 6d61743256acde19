// The per-sample sine and power against the maths library in double precision, over every
// argument range synthesis uses: within one unit in the last place of the float result.

#include "synth/tone_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace wobble {
namespace {

std::uint32_t floatBits(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

float floatFromBits(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Distance in units in the last place between two floats of the same sign (or zeros).
std::int64_t ulpsApart(float a, float b) {
  if (a == b) return 0;
  std::int32_t ia;
  std::int32_t ib;
  std::memcpy(&ia, &a, sizeof ia);
  std::memcpy(&ib, &b, sizeof ib);
  if ((ia < 0) != (ib < 0)) return std::llabs(static_cast<std::int64_t>(ia & 0x7FFFFFFF) + (ib & 0x7FFFFFFF));
  return std::llabs(static_cast<std::int64_t>(ia) - ib);
}

TEST(ToneMath, SineWithinOneUlpOverThePhasesOfEveryStyle) {
  // Phases reach 2 pi plus a step; organ multiplies them by 4. Every float from 0 to 30
  // would take minutes, so every 211th one (a prime, so no pattern of the float format is
  // skipped), and each negated too.
  std::int64_t worst = 0;
  float worstAt = 0.0f;
  std::int64_t differing = 0;
  std::int64_t checked = 0;
  for (std::uint32_t bits = floatBits(1e-30f); bits < floatBits(30.0f); bits += 211) {
    const float x = floatFromBits(bits);
    for (const float arg : {x, -x}) {
      const float expected = static_cast<float>(std::sin(static_cast<double>(arg)));
      const std::int64_t apart = ulpsApart(sineOf(arg), expected);
      if (apart != 0) ++differing;
      if (apart > worst) {
        worst = apart;
        worstAt = arg;
      }
      ++checked;
    }
  }
  EXPECT_LE(worst, 1) << "at " << worstAt;
  EXPECT_EQ(sineOf(0.0f), 0.0f);
  RecordProperty("differing", static_cast<int>(differing));
  RecordProperty("checked", static_cast<int>(checked));
}

TEST(ToneMath, PowerWithinOneUlpForEveryBaseOfTheBentSaw) {
  constexpr float kPi = 3.1415927f;
  std::int64_t worst = 0;
  float worstAt = 0.0f;
  // Every 97th float in (0, 1], subnormals included, and 1 itself below.
  for (std::uint32_t bits = 1; bits < floatBits(1.0f); bits += 97) {
    const float b = floatFromBits(bits);
    const float expected = static_cast<float>(std::pow(static_cast<double>(b), static_cast<double>(kPi)));
    const std::int64_t apart = ulpsApart(powerOf(b, kPi), expected);
    if (apart > worst) {
      worst = apart;
      worstAt = b;
    }
  }
  EXPECT_LE(worst, 1) << "at " << worstAt;
  EXPECT_EQ(powerOf(0.0f, kPi), 0.0f);
  EXPECT_EQ(powerOf(1.0f, kPi), 1.0f);
  EXPECT_EQ(powerOf(0.5f, 2.0f), 0.25f);
}

}  // namespace
}  // namespace wobble
