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

// Tables for powerOf, filled once when the program starts (from the maths library, in
// double precision): for the 128 intervals [1 + i/128, 1 + (i+1)/128) of a mantissa, the
// inverse of the interval's centre and minus the base-2 logarithm of that inverse; and
// 2^(j/128) for j = 0..127. Small intervals keep the series short, and so the chain of
// dependent operations per sample.
inline constexpr int kPowerTableSize = 128;
struct PowerTables {
  double inverseCentre[kPowerTableSize];
  double log2Centre[kPowerTableSize];
  double exp2Fraction[kPowerTableSize];
};
extern const PowerTables kPowerTables;

// base^exponent for 0 <= base <= 1 and exponent > 0, as 2^(exponent * log2(base)).
inline float powerOf(float base, float exponent) {
  using namespace tone_math_detail;
  // No branches, so the calls of a block can run side by side: a base of 0 reads as
  // 2^-1023 here, whose power falls below the floor on y further down and gives 0.
  // log2: base = m * 2^e with m in [1, 2); z = m / c - 1 for the centre c of m's interval
  // is below 1/256, where log(1 + z) to z^5 leaves out less than 3e-14.
  const std::uint64_t bits = toBits(static_cast<double>(base));
  const int e = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
  const auto interval = static_cast<int>((bits >> 45) & (kPowerTableSize - 1));
  const double m = fromBits((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
  const double z = m * kPowerTables.inverseCentre[interval] - 1.0;
  const double z2 = z * z;
  // z - z^2/2 + z^3/3 - z^4/4 + z^5/5, in two halves evaluated side by side.
  const double low = z - 0.5 * z2;
  const double high = (1.0 / 3.0 - 0.25 * z + 0.2 * z2) * (z2 * z);
  constexpr double kInverseLn2 = 1.4426950408889634;
  const double log2Base = (static_cast<double>(e) + kPowerTables.log2Centre[interval]) + (low + high) * kInverseLn2;

  // 2^y = 2^(n/128) * 2^r with n = round(128 y) and |r| <= 1/256; 2^r = e^t with
  // t = r ln 2, |t| < 0.0028, where the series to t^4 leaves out less than 2e-15.
  // Below -160 the power is far under half the smallest float and rounds to 0 anyway.
  const double unbounded = static_cast<double>(exponent) * log2Base;
  const double y = unbounded < -160.0 ? -160.0 : unbounded;
  const double shifted = y * kPowerTableSize + kRoundingShifter;
  const double n = shifted - kRoundingShifter;
  const auto whole = static_cast<std::int32_t>(static_cast<std::uint32_t>(toBits(shifted)));
  constexpr double kLn2 = 0.6931471805599453;
  const double t = (y - n * (1.0 / kPowerTableSize)) * kLn2;
  const double t2 = t * t;
  const double q = (1.0 + t) + t2 * (0.5 + t * (1.0 / 6.0) + t2 * (1.0 / 24.0));
  const auto power = fromBits(static_cast<std::uint64_t>((whole >> 7) + 1023) << 52);
  return static_cast<float>(q * kPowerTables.exp2Fraction[whole & (kPowerTableSize - 1)] * power);
}

}  // namespace wobble
