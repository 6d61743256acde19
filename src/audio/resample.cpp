#include "audio/resample.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace wobble {
namespace {

// The filter: sinc × Kaiser window, 2 × kHalfTaps taps at the input rate. With beta 9 the
// stop band is about 90 dB down (below what 16 bits hold) and the transition band is
// (90 - 7.95) / (14.36 × 320) = 1.8 % of the input rate wide, centred on the input's Nyquist
// frequency: flat to 49.1 %, stopped from 50.9 %.
constexpr int kHalfTaps = 160;
constexpr double kBeta = 9.0;
// The kernel is tabulated at this many points between taps and interpolated linearly
// between them: an error below 1e-5 of full scale.
constexpr int kPhases = 512;

// The zeroth-order modified Bessel function of the first kind, by its power series.
double besselI0(double x) {
  double sum = 1.0;
  double term = 1.0;
  const double quarterSquare = x * x / 4.0;
  for (int k = 1; term > sum * 1e-17; ++k) {
    term *= quarterSquare / (static_cast<double>(k) * k);
    sum += term;
  }
  return sum;
}

// The kernel at `x` input samples from its centre, cut off at the input's Nyquist frequency.
double kernel(double x) {
  const double u = x / kHalfTaps;
  if (std::abs(u) >= 1.0) return 0.0;
  const double window = besselI0(kBeta * std::sqrt(1.0 - u * u)) / besselI0(kBeta);
  const double arg = M_PI * x;
  const double sinc = x == 0.0 ? 1.0 : std::sin(arg) / arg;
  return sinc * window;
}

// Row p holds the kernel's 2 × kHalfTaps values for a phase of p / kPhases of a tap, so one
// output sample reads two neighbouring rows, each in order.
std::vector<float> kernelTable() {
  std::vector<float> table(static_cast<std::size_t>(kPhases + 1) * 2 * kHalfTaps);
  for (int p = 0; p <= kPhases; ++p) {
    const double phase = static_cast<double>(p) / kPhases;
    for (int j = 0; j < 2 * kHalfTaps; ++j) {
      // Tap j sits at input position floor(t) - kHalfTaps + 1 + j; t - that = phase + kHalfTaps - 1 - j.
      table[static_cast<std::size_t>(p) * 2 * kHalfTaps + static_cast<std::size_t>(j)] =
          static_cast<float>(kernel(phase + kHalfTaps - 1 - j));
    }
  }
  return table;
}

// The sum of the kernel's products, in kLanes independent partial sums that the compiler
// can keep in one vector register (one serial sum cannot be vectorised without reordering
// its additions); the order is fixed, so the result is the same on every run.
float dot(const float* taps, const float* in) {
  constexpr int kLanes = 8;
  static_assert((2 * kHalfTaps) % kLanes == 0);
  float partial[kLanes] = {};
  for (int j = 0; j < 2 * kHalfTaps; j += kLanes) {
    for (int l = 0; l < kLanes; ++l) partial[l] += taps[j + l] * in[j + l];
  }
  float sum = 0.0f;
  for (const float p : partial) sum += p;
  return sum;
}

std::int16_t toSample(float v) {
  return static_cast<std::int16_t>(std::lrint(std::clamp(v * 32768.0f, -32768.0f, 32767.0f)));
}

}  // namespace

ResampledFrames resampleFrames(std::span<const std::int16_t> interleaved, int channels, int fromRate, int toRate) {
  ResampledFrames result;
  // Every format that cannot hold a rate holds a higher one, so only upwards is needed.
  if (channels < 1 || fromRate <= 0 || toRate < fromRate) {
    result.error = "only conversions to a higher rate are supported";
    return result;
  }
  const auto inFrames = static_cast<long>(interleaved.size() / static_cast<std::size_t>(channels));
  const double step = static_cast<double>(fromRate) / toRate;  // input frames per output frame
  const auto outFrames = std::lround(static_cast<double>(inFrames) / step);
  if (inFrames == 0) return result;
  try {
    const std::vector<float> table = kernelTable();
    constexpr long reach = kHalfTaps;

    // Each channel as floats with room for the kernel to run off both ends into silence.
    std::vector<std::vector<float>> padded(static_cast<std::size_t>(channels),
                                           std::vector<float>(static_cast<std::size_t>(inFrames + 2 * reach + 2)));
    for (long i = 0; i < inFrames; ++i) {
      for (int c = 0; c < channels; ++c) {
        padded[static_cast<std::size_t>(c)][static_cast<std::size_t>(i + reach)] =
            interleaved[static_cast<std::size_t>(i * channels + c)] / 32768.0f;
      }
    }
    result.samples.resize(static_cast<std::size_t>(outFrames * channels));
    std::vector<float> taps(2 * kHalfTaps);
    for (long n = 0; n < outFrames; ++n) {
      const double t = static_cast<double>(n) * step;
      const long whole = static_cast<long>(std::floor(t));
      const double where = (t - static_cast<double>(whole)) * kPhases;
      const auto row = std::min(static_cast<int>(where), kPhases - 1);
      const auto frac = static_cast<float>(where - row);
      // The kernel for this output sample's phase, shared by its channels.
      const float* a = table.data() + static_cast<std::size_t>(row) * 2 * kHalfTaps;
      const float* b = a + 2 * kHalfTaps;
      for (int j = 0; j < 2 * kHalfTaps; ++j) taps[static_cast<std::size_t>(j)] = a[j] + frac * (b[j] - a[j]);
      const long first = whole + 1;  // tap 0 is input sample whole - kHalfTaps + 1, padded by kHalfTaps
      for (int c = 0; c < channels; ++c) {
        const float* in = padded[static_cast<std::size_t>(c)].data() + first;
        result.samples[static_cast<std::size_t>(n * channels + c)] = toSample(dot(taps.data(), in));
      }
    }
  } catch (const std::bad_alloc&) {
    result.samples.clear();
    result.error = "out of memory";
  }
  return result;
}

}  // namespace wobble
