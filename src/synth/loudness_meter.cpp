#include "synth/loudness_meter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

#include "audio/pcm16.h"
#include "audio/pcm8.h"

namespace wobble {
namespace {

constexpr double kPi = 3.141592653589793;

// The pre-filter as ITU-R BS.1770 gives it, for 48000 samples a second: stage 1, the
// shelf, and stage 2, the high-pass ("RLB" weighting).
constexpr double kStandardRate = 48000.0;
constexpr BiquadCoefficients kStandardShelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
                                            0.73248077421585};
constexpr BiquadCoefficients kStandardHighPass{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};

// The K-weighting lifts 1 kHz by 0.691 dB, which this takes back: a 1 kHz sine at -23 dBFS
// (its peak) on both channels reads -23.0 LUFS.
constexpr double kLoudnessOffset = -0.691;

// |1 + a1 z^-1 + a2 z^-2| at z = e^(j 2 pi hz / rate).
double denominatorMagnitude(double a1, double a2, double hz, double rate) {
  const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * hz / rate);
  return std::abs(1.0 + a1 * z1 + a2 * z1 * z1);
}

// The magnitude of the standard's stage at `hz`. Its filter ends at 24 kHz, half its rate;
// no rate offered here reaches beyond.
double standardMagnitude(const BiquadCoefficients& c, double hz) {
  const double within = std::min(hz, kStandardRate / 2.0);
  const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * within / kStandardRate);
  return std::abs(c.b0 + c.b1 * z1 + c.b2 * z1 * z1) / denominatorMagnitude(c.a1, c.a2, within, kStandardRate);
}

// The stage's poles at `rate`: the standard's poles taken to the s-plane (s = 48000 ln z)
// and back at the new rate (z = e^(s / rate)), so each stage rings and decays as fast in
// seconds as the standard's. Stored as a1 and a2.
void movePoles(const BiquadCoefficients& standard, double rate, BiquadCoefficients& c) {
  const std::complex<double> root = std::sqrt(std::complex<double>(standard.a1 * standard.a1 - 4.0 * standard.a2));
  const double ratio = kStandardRate / rate;
  const std::complex<double> p = std::exp(std::log((-standard.a1 + root) / 2.0) * ratio);
  const std::complex<double> q = std::exp(std::log((-standard.a1 - root) / 2.0) * ratio);
  c.a1 = -(p + q).real();
  c.a2 = (p * q).real();
}

// The shelf's numerator at `rate`: the one whose response equals the standard's curve at
// 0 Hz, at a quarter of the rate and at half the rate. With u = b0 + b2, v = b0 - b2 and
// w = b1, the numerator at e^(j omega) is e^(-j omega) (w + u cos omega + j v sin omega):
// its size is u + w at 0 Hz, u - w at half the rate and sqrt(w^2 + v^2) at a quarter.
// The positive roots keep the zeros inside the unit circle, as the standard's are. At
// 48000/s this gives back the standard's numerator; at 5512.5/s the curve stays within
// 0.13 dB of the standard's (a bilinear transform of it would stray by 0.5 dB near 2 kHz).
void matchShelfNumerator(double rate, BiquadCoefficients& c) {
  const double atZero = standardMagnitude(kStandardShelf, 0.0) * denominatorMagnitude(c.a1, c.a2, 0.0, rate);
  const double atHalf =
      standardMagnitude(kStandardShelf, rate / 2.0) * denominatorMagnitude(c.a1, c.a2, rate / 2.0, rate);
  const double atQuarter =
      standardMagnitude(kStandardShelf, rate / 4.0) * denominatorMagnitude(c.a1, c.a2, rate / 4.0, rate);
  const double u = (atZero + atHalf) / 2.0;
  const double w = (atZero - atHalf) / 2.0;
  const double v = std::sqrt(std::max(0.0, atQuarter * atQuarter - w * w));
  c.b0 = (u + v) / 2.0;
  c.b1 = w;
  c.b2 = (u - v) / 2.0;
}

// The high-pass keeps its double zero at 0 Hz, (1 - z^-1)^2, scaled to the standard's
// curve at half the rate, where the numerator's size is 4: 1 at 48000/s.
void matchHighPassNumerator(double rate, BiquadCoefficients& c) {
  const double gain =
      standardMagnitude(kStandardHighPass, rate / 2.0) * denominatorMagnitude(c.a1, c.a2, rate / 2.0, rate) / 4.0;
  c.b0 = gain;
  c.b1 = -2.0 * gain;
  c.b2 = gain;
}

// One stage's last two inputs and outputs, for one channel.
struct StageState {
  double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

  double run(const BiquadCoefficients& c, double x) {
    const double y = (c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a2 * y2) - c.a1 * y1;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// The meter over `frames` frames of `channels` channels, reading sample (frame, channel)
// through `sample` in full-scale units.
template <class Sample>
double maxMomentaryOf(std::size_t frames, int channels, double rate, Sample sample) {
  if (frames == 0 || channels < 1 || !(rate > 0.0)) return -std::numeric_limits<double>::infinity();
  const std::array<BiquadCoefficients, 2> k = kWeightingFilter(rate);
  const auto window = static_cast<std::size_t>(std::max(1.0, std::round(kMomentaryWindowSeconds * rate)));
  const std::size_t span = std::min(window, frames);
  std::vector<StageState> shelf(static_cast<std::size_t>(channels));
  std::vector<StageState> highPass(static_cast<std::size_t>(channels));
  // The weighted power of the last `span` frames, oldest first from `slot`, and their sum.
  std::vector<double> power(span, 0.0);
  std::size_t slot = 0;
  double sum = 0.0;
  double loudest = 0.0;
  for (std::size_t f = 0; f < frames; ++f) {
    double p = 0.0;
    for (int ch = 0; ch < channels; ++ch) {
      const auto i = static_cast<std::size_t>(ch);
      const double y = highPass[i].run(k[1], shelf[i].run(k[0], sample(f, ch)));
      p += y * y;
    }
    sum += p - power[slot];
    power[slot] = p;
    if (++slot == span) {
      slot = 0;
      // Summed afresh once per window, so the running sum's rounding cannot build up.
      sum = std::accumulate(power.begin(), power.end(), 0.0);
    }
    if (f + 1 >= span) loudest = std::max(loudest, sum);
  }
  const double meanSquare = loudest / static_cast<double>(span);
  return meanSquare > 0.0 ? kLoudnessOffset + 10.0 * std::log10(meanSquare) : -std::numeric_limits<double>::infinity();
}

}  // namespace

std::array<BiquadCoefficients, 2> kWeightingFilter(double sampleRate) {
  BiquadCoefficients shelf{};
  movePoles(kStandardShelf, sampleRate, shelf);
  matchShelfNumerator(sampleRate, shelf);
  BiquadCoefficients highPass{};
  movePoles(kStandardHighPass, sampleRate, highPass);
  matchHighPassNumerator(sampleRate, highPass);
  return {shelf, highPass};
}

double maxMomentaryLoudness(std::span<const double> interleaved, int channels, double sampleRate) {
  if (channels < 1) return -std::numeric_limits<double>::infinity();
  const auto perFrame = static_cast<std::size_t>(channels);
  return maxMomentaryOf(interleaved.size() / perFrame, channels, sampleRate, [&](std::size_t f, int ch) {
    return interleaved[f * perFrame + static_cast<std::size_t>(ch)];
  });
}

double maxMomentaryLoudness(const AudioBuffer& buffer, const OutputFormat& format) {
  const auto frameSize = static_cast<std::size_t>(format.frameSize());
  if (buffer.isAbsent() || frameSize == 0) return -std::numeric_limits<double>::infinity();
  const std::size_t frames = buffer.dataSize() / frameSize;
  const std::uint8_t* data = buffer.samples();
  const auto perFrame = static_cast<std::size_t>(format.channels);
  if (format.bytesPerSample == 1) {
    return maxMomentaryOf(frames, format.channels, format.sampleRate, [&](std::size_t f, int ch) {
      return (data[f * perFrame + static_cast<std::size_t>(ch)] - kPcm8Silence) / 128.0;
    });
  }
  return maxMomentaryOf(frames, format.channels, format.sampleRate, [&](std::size_t f, int ch) {
    return loadPcm16(data + 2 * (f * perFrame + static_cast<std::size_t>(ch))) / 32768.0;
  });
}

}  // namespace wobble
