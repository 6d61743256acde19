#include "synth/corner_residuals.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace wobble {
namespace {

constexpr double kPi = 3.141592653589793;

// sin(pi y) by plain arithmetic: y reduced to [-1/2, 1/2], then the series to (pi r)^23,
// whose first term left out is below 1e-17 there.
double sinPi(double y) {
  const double k = std::nearbyint(y);
  const double r = (y - k) * kPi;
  const double r2 = r * r;
  double p = 0.0;
  for (int n = 23; n >= 3; n -= 2) p = (1.0 - p) * r2 / (static_cast<double>(n) * static_cast<double>(n - 1));
  const double s = r * (1.0 - p);
  return static_cast<long long>(k) % 2 == 0 ? s : -s;
}

// The modified Bessel function I0 by its series; its terms fall fast for the window's
// arguments (at most kKaiserBeta).
double besselI0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k < 40; ++k) {
    const double half = x / (2.0 * k);
    term *= half * half;
    sum += term;
  }
  return sum;
}

// The filter: a sinc whose -6 dB point lies at kCutoff of the rate, under a Kaiser window of
// kCornerReach samples on each side. Beta 8.6 holds the stop band about 85 dB down; the
// transition it then needs over 32 taps, about 0.17 of the rate, is placed below half the
// rate, so that every tone from half the rate up is stopped and only the top of the band
// below it is softened.
constexpr double kKaiserBeta = 8.6;
constexpr double kCutoff = 0.41;

double kernel(double x) {
  const double w = x / kCornerReach;
  if (w <= -1.0 || w >= 1.0) return 0.0;
  const double y = 2.0 * kCutoff * x;
  const double sinc = y == 0.0 ? 1.0 : sinPi(y) / (kPi * y);
  return 2.0 * kCutoff * sinc * besselI0(kKaiserBeta * std::sqrt(1.0 - w * w)) / besselI0(kKaiserBeta);
}

CornerTables buildCornerTables() {
  // The band-limited unit step is the running integral of the kernel, its running integral
  // the band-limited unit ramp, and that one's the band-limited x^2 / 2: the step by
  // Simpson's rule, the others by the trapezoid rule, over kSub points per row.
  constexpr int kSub = 16;
  constexpr int kPoints = kCornerTaps * kCornerRows * kSub;
  const double h = 1.0 / (kCornerRows * kSub);
  std::vector<double> step(kPoints + 1);
  std::vector<double> ramp(kPoints + 1);
  std::vector<double> bowl(kPoints + 1);
  step[0] = 0.0;
  ramp[0] = 0.0;
  bowl[0] = 0.0;
  double left = kernel(-kCornerReach);
  for (int n = 1; n <= kPoints; ++n) {
    const double x = -kCornerReach + n * h;
    const double right = kernel(x);
    step[n] = step[n - 1] + h * (left + 4.0 * kernel(x - h / 2.0) + right) / 6.0;
    left = right;
  }
  // Scaled so the step ends exactly at 1, and made exactly antisymmetric about its middle
  // (as the kernel is symmetric), so that the residuals vanish at both ends.
  const double total = step[kPoints];
  for (int n = 0; n <= kPoints / 2; ++n) {
    const double a = step[n] / total;
    const double b = 1.0 - step[kPoints - n] / total;
    step[n] = (a + b) / 2.0;
    step[kPoints - n] = 1.0 - step[n];
  }
  for (int n = 1; n <= kPoints; ++n) ramp[n] = ramp[n - 1] + h * (step[n - 1] + step[n]) / 2.0;
  for (int n = 1; n <= kPoints; ++n) bowl[n] = bowl[n - 1] + h * (ramp[n - 1] + ramp[n]) / 2.0;
  // The ramp's residual is symmetric about the corner, the bowl's (x^2 / 2 from the corner
  // on) antisymmetric; so both vanish at the far end as at the near one. The bowl's would
  // keep a constant of half the kernel's second moment, which a filter flat below its cutoff
  // lacks, and which the smooth stretches between corners (not filtered) could not match.
  for (int n = 0; n < kPoints / 2; ++n) {
    const double x = (kPoints / 2 - n) * h;
    ramp[kPoints - n] = ramp[n] + x;
    bowl[kPoints - n] = x * x / 2.0 - bowl[n];
  }
  bowl[kPoints / 2] = 0.0;
  CornerTables tables;
  for (int r = 0; r <= kCornerRows; ++r) {
    for (int m = 0; m < kCornerTaps; ++m) {
      const auto n = static_cast<std::size_t>((m * kCornerRows + r) * kSub);
      const bool after = m >= kCornerReach;
      const double x = (m - kCornerReach) + static_cast<double>(r) / kCornerRows;
      const auto row = static_cast<std::size_t>(r);
      const auto tap = static_cast<std::size_t>(m);
      tables.step[row][tap] = static_cast<float>(step[n] - (after ? 1.0 : 0.0));
      tables.slope[row][tap] = static_cast<float>(ramp[n] - (after ? x : 0.0));
      tables.curvature[row][tap] = static_cast<float>(bowl[n] - (after ? x * x / 2.0 : 0.0));
    }
  }
  return tables;
}

}  // namespace

const CornerTables& cornerTables() {
  static const CornerTables tables = buildCornerTables();
  return tables;
}

}  // namespace wobble
