#pragma once
// The sine and the power the waveform styles need per sample, computed here instead of by
// the maths library. A library call per sample costs ten times more in a process whose
// vector registers were left in the wrong state by other code (as a Qt window leaves them
// on some processors); these are plain arithmetic the compiler inlines, as fast in every
// process. Both work in double and round once to float, so they agree with the library's
// correctly rounded float results in all but the rarest cases, and then by one unit in the
// last place: never more than one step of a sample.

#include <cstdint>
#include <cstring>

namespace wobble {

namespace tone_math_detail {

// Adding and subtracting 1.5 * 2^52 rounds a double of magnitude below 2^51 to the nearest
// integer, halves to even, without a library call.
inline double roundToInteger(double x) {
  constexpr double kShifter = 6755399441055744.0;
  return (x + kShifter) - kShifter;
}

inline double fromBits(std::uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

inline std::uint64_t toBits(double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

}  // namespace tone_math_detail

// sin(x) for the phases synthesis uses (|x| below a few thousand radians).
inline float sineOf(float x) {
  using namespace tone_math_detail;
  constexpr double kPi = 3.141592653589793;
  constexpr double kInversePi = 0.3183098861837907;
  // k = x / pi rounded to an integer; the shifted sum holds k's parity in its lowest bit,
  // which gives the sign without a branch.
  constexpr double kShifter = 6755399441055744.0;
  const double shifted = static_cast<double>(x) * kInversePi + kShifter;
  const double k = shifted - kShifter;
  // r in [-pi/2, pi/2]; sin(x) = (-1)^k sin(r). The float x is exact in double, and k is
  // small, so the reduction loses nothing a float could show.
  const double r = static_cast<double>(x) - k * kPi;
  const double r2 = r * r;
  // Taylor series to r^15: the first term left out is below 7e-12 at |r| = pi/2.
  double p = -7.647163731819816e-13;    // -1/15!
  p = p * r2 + 1.6059043836821613e-10;  // 1/13!
  p = p * r2 - 2.505210838544172e-08;   // -1/11!
  p = p * r2 + 2.7557319223985893e-06;  // 1/9!
  p = p * r2 - 1.984126984126984e-04;   // -1/7!
  p = p * r2 + 8.333333333333333e-03;   // 1/5!
  p = p * r2 - 1.6666666666666666e-01;  // -1/3!
  const double s = r + r * r2 * p;
  const std::uint64_t signOfK = toBits(shifted) << 63;
  return static_cast<float>(fromBits(toBits(s) ^ signOfK));
}

// base^exponent for 0 <= base <= 1 and exponent > 0, as exp(exponent * log(base)).
inline float powerOf(float base, float exponent) {
  using namespace tone_math_detail;
  if (!(base > 0.0f)) return 0.0f;
  // log: base = m * 2^e with m in [sqrt(1/2), sqrt(2)); log m = 2 atanh(s), s = (m-1)/(m+1),
  // |s| <= 0.172, so the series to s^15 leaves out less than 2e-14.
  const std::uint64_t bits = toBits(static_cast<double>(base));
  int e = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
  double m = fromBits((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
  if (m > 1.4142135623730951) {
    m *= 0.5;
    e += 1;
  }
  const double s = (m - 1.0) / (m + 1.0);
  const double s2 = s * s;
  double series = 1.0 / 15.0;
  series = series * s2 + 1.0 / 13.0;
  series = series * s2 + 1.0 / 11.0;
  series = series * s2 + 1.0 / 9.0;
  series = series * s2 + 1.0 / 7.0;
  series = series * s2 + 1.0 / 5.0;
  series = series * s2 + 1.0 / 3.0;
  series = series * s2 + 1.0;
  constexpr double kLn2 = 0.6931471805599453;
  const double logBase = static_cast<double>(e) * kLn2 + 2.0 * s * series;

  // exp: y = n ln 2 + r with |r| <= ln2 / 2; ln 2 in two parts so n ln 2 is exact enough
  // for the n of a float's range. The Taylor series to r^13 leaves out less than 2e-17.
  const double y = static_cast<double>(exponent) * logBase;
  if (y < -104.0) return 0.0f;                     // below half the smallest float: rounds to 0
  constexpr double kLn2High = 0.6931471803691238;  // 33 bits, so n * kLn2High is exact
  constexpr double kLn2Low = 1.9082149292705877e-10;
  constexpr double kInverseLn2 = 1.4426950408889634;
  const double n = roundToInteger(y * kInverseLn2);
  const double r = (y - n * kLn2High) - n * kLn2Low;
  double q = 1.0 / 6227020800.0;  // 1/13!
  q = q * r + 1.0 / 479001600.0;
  q = q * r + 1.0 / 39916800.0;
  q = q * r + 1.0 / 3628800.0;
  q = q * r + 1.0 / 362880.0;
  q = q * r + 1.0 / 40320.0;
  q = q * r + 1.0 / 5040.0;
  q = q * r + 1.0 / 720.0;
  q = q * r + 1.0 / 120.0;
  q = q * r + 1.0 / 24.0;
  q = q * r + 1.0 / 6.0;
  q = q * r + 0.5;
  q = q * r + 1.0;
  q = q * r + 1.0;
  const auto scale = fromBits(static_cast<std::uint64_t>(static_cast<std::int64_t>(n) + 1023) << 52);
  return static_cast<float>(q * scale);
}

}  // namespace wobble
