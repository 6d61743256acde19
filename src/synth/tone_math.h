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
// integer, halves to even, without a library call; the sum also holds that integer in its
// low mantissa bits.
inline constexpr double kRoundingShifter = 6755399441055744.0;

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

// v rounded to the nearest integer, halves to even (as std::nearbyint in the default
// rounding mode), for |v| below 2^51; inlined, so loops of it run as vector code.
inline double roundedToInteger(double v) {
  using tone_math_detail::kRoundingShifter;
  return (v + kRoundingShifter) - kRoundingShifter;
}

// sin(x) for the phases synthesis uses (|x| below a few thousand radians).
inline float sineOf(float x) {
  using namespace tone_math_detail;
  constexpr double kPi = 3.141592653589793;
  constexpr double kInversePi = 0.3183098861837907;
  // k = x / pi rounded to an integer; the shifted sum holds k's parity in its lowest bit,
  // which gives the sign without a branch.
  const double shifted = static_cast<double>(x) * kInversePi + kRoundingShifter;
  const double k = shifted - kRoundingShifter;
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

// 2^y for |y| up to a thousand, as 2^n * e^t with n = round(y), t = (y - n) ln 2,
// |t| <= 0.347, where the series to t^12 leaves out less than 2e-16. No tables and no
// branches, so a block of calls runs as vector code.
inline double exp2Of(double y) {
  using namespace tone_math_detail;
  const double shifted = y + kRoundingShifter;
  const double n = shifted - kRoundingShifter;
  constexpr double kLn2 = 0.6931471805599453;
  const double t = (y - n) * kLn2;
  double q = 1.0 / 479001600.0;  // 1/12!
  q = q * t + 1.0 / 39916800.0;
  q = q * t + 1.0 / 3628800.0;
  q = q * t + 1.0 / 362880.0;
  q = q * t + 1.0 / 40320.0;
  q = q * t + 1.0 / 5040.0;
  q = q * t + 1.0 / 720.0;
  q = q * t + 1.0 / 120.0;
  q = q * t + 1.0 / 24.0;
  q = q * t + 1.0 / 6.0;
  q = q * t + 0.5;
  q = q * t + 1.0;
  q = q * t + 1.0;
  // The shifted sum holds n in its low bits; n + 1023 in the exponent field is 2^n.
  const double power = fromBits((toBits(shifted) + 1023) << 52);
  return q * power;
}

// base^exponent for 0 <= base <= 1 and exponent > 0, as 2^(exponent * log2(base)). No
// tables and no branches, so a block of calls runs as vector code.
inline float powerOf(float base, float exponent) {
  using namespace tone_math_detail;
  // log2: base = m * 2^e with m in [sqrt(1/2), sqrt(2)). A base of 0 reads as 2^-1023 here,
  // whose power falls below the floor on y further down and gives 0. The exponent field
  // becomes a double through the 2^52 trick, which needs no conversion instruction.
  constexpr double kTwoPow52 = 4503599627370496.0;
  constexpr double kSqrt2 = 1.4142135623730951;
  const std::uint64_t bits = toBits(static_cast<double>(base));
  double e = fromBits((bits >> 52) | toBits(kTwoPow52)) - (kTwoPow52 + 1023.0);
  double m = fromBits((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
  const bool upperHalf = m >= kSqrt2;
  m = upperHalf ? m * 0.5 : m;
  e = upperHalf ? e + 1.0 : e;
  // ln m = 2 atanh(z) = 2 (z + z^3/3 + z^5/5 + ...) with z = (m - 1) / (m + 1), |z| < 0.172:
  // the first term left out, z^17/17, is below 6e-15.
  const double z = (m - 1.0) / (m + 1.0);
  const double z2 = z * z;
  double p = 1.0 / 15.0;
  p = p * z2 + 1.0 / 13.0;
  p = p * z2 + 1.0 / 11.0;
  p = p * z2 + 1.0 / 9.0;
  p = p * z2 + 1.0 / 7.0;
  p = p * z2 + 1.0 / 5.0;
  p = p * z2 + 1.0 / 3.0;
  const double lnM = 2.0 * z + 2.0 * z * (z2 * p);
  constexpr double kInverseLn2 = 1.4426950408889634;
  const double log2Base = e + lnM * kInverseLn2;

  // Below -160 the power is far under half the smallest float and rounds to 0 anyway.
  const double unbounded = static_cast<double>(exponent) * log2Base;
  const double y = unbounded < -160.0 ? -160.0 : unbounded;
  return static_cast<float>(exp2Of(y));
}

}  // namespace wobble
