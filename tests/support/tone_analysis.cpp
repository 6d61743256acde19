/*
 * Turns a buffer's bytes into signed sample values and measures them. It counts zero crossings,
 * finds the power at one frequency by Goertzel's recurrence, takes the share of energy off a
 * tone's harmonics by direct DFT bins, and computes RMS. Every range is half-open, [begin, end).
 */
#include "support/tone_analysis.h"

#include <cmath>

#include "audio/pcm16.h"

namespace wobble::test {

// A sample sits at frame * frameSize plus channel * bytesPerSample. One-byte samples are unsigned
// around 128, and any other width is read as 16-bit.
int sampleAt(const AudioBuffer& buffer, std::size_t frame, int channel) {
  const int b = buffer.bytesPerSample();
  const std::uint8_t* p =
      buffer.samples() + frame * static_cast<std::size_t>(buffer.frameSize()) + static_cast<std::size_t>(channel * b);
  if (b == 1) return static_cast<int>(p[0]) - 128;
  return loadPcm16(p);
}

std::vector<double> channelSamples(const AudioBuffer& buffer, int channel) {
  // A partial frame at the end is dropped.
  const std::size_t frames = buffer.dataSize() / static_cast<std::size_t>(buffer.frameSize());
  std::vector<double> out(frames);
  for (std::size_t i = 0; i < frames; ++i) out[i] = sampleAt(buffer, i, channel);
  return out;
}

int upwardZeroCrossings(const std::vector<double>& samples, std::size_t begin, std::size_t end) {
  int crossings = 0;
  for (std::size_t i = begin + 1; i < end; ++i) {
    // A sample of exactly 0 after a negative one counts, so -1, 0, 1 gives one crossing.
    if (samples[i - 1] < 0 && samples[i] >= 0) ++crossings;
  }
  return crossings;
}

double goertzelPower(const std::vector<double>& samples, std::size_t begin, std::size_t end, double frequencyHz,
                     double sampleRate) {
  const double w = 2.0 * M_PI * frequencyHz / sampleRate;
  const double coeff = 2.0 * std::cos(w);
  double s1 = 0.0;
  double s2 = 0.0;
  for (std::size_t i = begin; i < end; ++i) {
    const double s0 = samples[i] + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // This is the squared magnitude of the n-point transform at the frequency, taken from the
  // recurrence's last two states.
  const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
  const double n = static_cast<double>(end - begin);
  return power / (n * n);
}

double offHarmonicShare(const std::vector<double>& samples, std::size_t begin, std::size_t n, std::size_t cycles) {
  double mean = 0.0;
  for (std::size_t i = 0; i < n; ++i) mean += samples[begin + i];
  mean /= static_cast<double>(n);
  // Parseval: the sum of squares is the whole energy of the spectrum.
  double whole = 0.0;
  for (std::size_t i = 0; i < n; ++i) whole += (samples[begin + i] - mean) * (samples[begin + i] - mean);
  double harmonic = 0.0;
  // Takes bin `cycles` and its multiples up to n/2: n = 8 with cycles = 2 takes bin 2, doubled,
  // and bin 4, once. Bin 0 is never among them and a constant adds nothing to the others, so the
  // raw samples serve without taking out the mean.
  for (std::size_t bin = cycles; 2 * bin <= n; bin += cycles) {
    double re = 0.0;
    double im = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      // The angle reduced exactly in integers before the sine, so that long sums stay exact.
      const double angle = 2.0 * M_PI * static_cast<double>((bin * i) % n) / static_cast<double>(n);
      re += samples[begin + i] * std::cos(angle);
      im -= samples[begin + i] * std::sin(angle);
    }
    // A bin below n/2 holds half of its tone's energy; its mirror bin the other half.
    const double energy = (re * re + im * im) / static_cast<double>(n);
    harmonic += 2 * bin == n ? energy : 2.0 * energy;
  }
  return (whole - harmonic) / whole;
}

double rms(const std::vector<double>& samples, std::size_t begin, std::size_t end) {
  double sum = 0.0;
  for (std::size_t i = begin; i < end; ++i) sum += samples[i] * samples[i];
  return std::sqrt(sum / static_cast<double>(end - begin));
}

}  // namespace wobble::test
