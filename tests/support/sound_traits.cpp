/*
 * Measures a sound from a plain vector of samples. powerSpectrum weights a stretch with a Hann
 * window and runs a radix-2 FFT, and strongestHz finds that spectrum's peak above 30 Hz.
 * pitchTrack applies both to each loud window, giving a pitch over time that notesOf groups into
 * notes and pitchSteadiness rates. decodeDtmf finds key stretches from a 5 ms RMS envelope and
 * picks each key's tones with goertzelPower.
 */
#include "support/sound_traits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numeric>

#include "support/tone_analysis.h"

namespace wobble::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

// In-place radix-2 FFT; the size is a power of two.
void fft(std::vector<std::complex<double>>& a) {
  // First puts the values in bit-reversed index order (j follows i with its bits reversed). Then
  // it merges butterflies of length 2, 4 and so on up to n, with the twiddle w advancing by
  // e^(-2πi/length).
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; (j & bit) != 0; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t length = 2; length <= n; length <<= 1) {
    const double angle = -2.0 * kPi / static_cast<double>(length);
    const std::complex<double> unit(std::cos(angle), std::sin(angle));
    for (std::size_t i = 0; i < n; i += length) {
      std::complex<double> w(1.0, 0.0);
      for (std::size_t k = 0; k < length / 2; ++k) {
        const std::complex<double> u = a[i + k];
        const std::complex<double> v = a[i + k + length / 2] * w;
        a[i + k] = u + v;
        a[i + k + length / 2] = u - v;
        w *= unit;
      }
    }
  }
}

double windowRms(const std::vector<double>& s, std::size_t begin, std::size_t n) {
  const std::size_t end = std::min(s.size(), begin + n);
  // A window that starts past the end gives 0, and one that reaches past it counts only the
  // samples inside.
  return begin < end ? rms(s, begin, end) : 0.0;
}

}  // namespace

std::vector<double> powerSpectrum(const std::vector<double>& samples, std::size_t begin, std::size_t n) {
  std::vector<std::complex<double>> a(n);
  for (std::size_t i = 0; i < n; ++i) {
    // The Hann weight is 0 at i = 0 and 1 at i = n/2, so the window's edges add little leakage.
    const double hann = 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(n));
    const double x = begin + i < samples.size() ? samples[begin + i] : 0.0;
    a[i] = hann * x;
  }
  fft(a);
  std::vector<double> power(n / 2 + 1);
  for (std::size_t k = 0; k < power.size(); ++k) power[k] = std::norm(a[k]);
  return power;
}

double strongestHz(const std::vector<double>& power, std::size_t n, double rate) {
  // Bins under 30 Hz are skipped: n = 4096 at 48000/s gives ceil(2.56), which is bin 3. The loop
  // stops short of the last bin.
  const auto lowest = static_cast<std::size_t>(std::ceil(30.0 * static_cast<double>(n) / rate));
  std::size_t best = lowest;
  for (std::size_t k = lowest; k + 1 < power.size(); ++k) {
    if (power[k] > power[best]) best = k;
  }
  if (power[best] <= 0.0) return 0.0;
  double offset = 0.0;
  if (best > 0 && best + 1 < power.size() && power[best - 1] > 0.0 && power[best + 1] > 0.0) {
    const double a = std::log(power[best - 1]);
    const double b = std::log(power[best]);
    const double c = std::log(power[best + 1]);
    const double curve = a - 2.0 * b + c;
    // Takes the vertex of the parabola through the three log powers, but only when it bends
    // downward. Logs 1, 2, 0 give curve -3 and offset 0.5·1/-3 = -0.17 bin, toward the stronger
    // left neighbour.
    if (curve < 0.0) offset = 0.5 * (a - c) / curve;
  }
  return (static_cast<double>(best) + offset) * rate / static_cast<double>(n);
}

std::vector<PitchPoint> pitchTrack(const std::vector<double>& samples, double rate, std::size_t n, std::size_t hop,
                                   double minShare) {
  std::vector<std::size_t> starts;
  std::vector<double> levels;
  // Windows start every hop while at most half of one runs past the end. 10000 samples with n =
  // 4096 and hop = 1024 give starts 0 to 7168, which is eight windows.
  for (std::size_t begin = 0; begin + n <= samples.size() + n / 2; begin += hop) {
    starts.push_back(begin);
    levels.push_back(windowRms(samples, begin, n));
  }
  const double loudest = levels.empty() ? 0.0 : *std::max_element(levels.begin(), levels.end());
  std::vector<PitchPoint> track;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    // Quiet windows are dropped before the costly spectrum is taken, and all-silent input yields
    // an empty track.
    if (loudest == 0.0 || levels[i] < minShare * loudest) continue;
    const double hz = strongestHz(powerSpectrum(samples, starts[i], n), n, rate);
    track.push_back({(static_cast<double>(starts[i]) + static_cast<double>(n) / 2.0) / rate, hz});
  }
  return track;
}

std::vector<Note> notesOf(const std::vector<PitchPoint>& track, double tolerance, std::size_t shortest) {
  std::vector<Note> notes;
  std::size_t first = 0;
  while (first < track.size()) {
    std::size_t end = first + 1;
    while (end < track.size() && std::abs(track[end].hz / track[first].hz - 1.0) <= tolerance) ++end;
    if (end - first >= shortest) {
      std::vector<double> pitches;
      for (std::size_t i = first; i < end; ++i) pitches.push_back(track[i].hz);
      std::nth_element(pitches.begin(), pitches.begin() + static_cast<std::ptrdiff_t>(pitches.size() / 2),
                       pitches.end());
      notes.push_back({pitches[pitches.size() / 2], track[first].seconds, track[end - 1].seconds});
    }
    // A run that is too short is skipped whole, and its points start no other run.
    first = end;
  }
  return notes;
}

std::vector<double> rmsEnvelope(const std::vector<double>& samples, std::size_t window) {
  std::vector<double> envelope;
  for (std::size_t begin = 0; begin < samples.size(); begin += window) {
    envelope.push_back(windowRms(samples, begin, window));
  }
  return envelope;
}

double spectralFlatness(const std::vector<double>& samples, std::size_t n) {
  std::vector<double> levels;
  for (std::size_t begin = 0; begin < samples.size(); begin += n / 2) levels.push_back(windowRms(samples, begin, n));
  if (levels.empty()) return 0.0;
  const double loudest = *std::max_element(levels.begin(), levels.end());
  std::vector<double> flatness;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (levels[i] < 0.1 * loudest || loudest == 0.0) continue;
    const std::vector<double> power = powerSpectrum(samples, i * (n / 2), n);
    // Bin 0, the constant part, is left out of the strongest bin, the mean and the logs.
    const double strongest = *std::max_element(power.begin() + 1, power.end());
    std::size_t top = power.size() - 1;
    while (top > 1 && power[top] < 0.01 * strongest) --top;
    const auto bins = static_cast<double>(top);
    const double mean =
        std::accumulate(power.begin() + 1, power.begin() + static_cast<std::ptrdiff_t>(top) + 1, 0.0) / bins;
    // A bin counts at no less than 30 dB under the mean, so that a few deep notches (those
    // of a held sample) weigh like a few weak bins, not like silence.
    double logSum = 0.0;
    for (std::size_t k = 1; k <= top; ++k) logSum += std::log(std::max(power[k], 1e-3 * mean));
    flatness.push_back(std::exp(logSum / bins) / mean);
  }
  // Takes the median window, the upper of the two middle ones when the count is even.
  std::nth_element(flatness.begin(), flatness.begin() + static_cast<std::ptrdiff_t>(flatness.size() / 2),
                   flatness.end());
  return flatness[flatness.size() / 2];
}

double pitchSteadiness(const std::vector<double>& samples, double rate, std::size_t n) {
  const std::vector<PitchPoint> track = pitchTrack(samples, rate, n, n, 0.1);
  if (track.size() < 2) return 1.0;
  int steady = 0;
  // Pitches 440, 441, 700 give one steady pair out of two, so 0.5.
  for (std::size_t i = 1; i < track.size(); ++i) steady += std::abs(track[i].hz / track[i - 1].hz - 1.0) <= 0.1 ? 1 : 0;
  return static_cast<double>(steady) / static_cast<double>(track.size() - 1);
}

int spectralPeaks(const std::vector<double>& power, double share, std::size_t apart) {
  const double strongest = *std::max_element(power.begin(), power.end());
  int peaks = 0;
  for (std::size_t k = 1; k + 1 < power.size(); ++k) {
    if (power[k] < share * strongest) continue;
    bool highest = true;
    // A bin is dropped when any bin within `apart` is stronger, or equal and lower. Two equal bins
    // close together therefore count once, at the lower, and the two outer bins are compared
    // against but never counted.
    for (std::size_t j = k >= apart ? k - apart : 0; j <= std::min(power.size() - 1, k + apart) && highest; ++j) {
      if (j != k && (power[j] > power[k] || (power[j] == power[k] && j < k))) highest = false;
    }
    if (highest) ++peaks;
  }
  return peaks;
}

std::string decodeDtmf(const std::vector<double>& samples, double rate) {
  // ITU-T Q.23: rows 697, 770, 852, 941 Hz; columns 1209, 1336, 1477, 1633 Hz.
  constexpr std::array<double, 4> kRows = {697, 770, 852, 941};
  constexpr std::array<double, 4> kColumns = {1209, 1336, 1477, 1633};
  constexpr std::array<std::array<char, 4>, 4> kKeys = {
      {{'1', '2', '3', 'A'}, {'4', '5', '6', 'B'}, {'7', '8', '9', 'C'}, {'*', '0', '#', 'D'}}};
  // At 8000/s this makes windows of 40 samples.
  const auto window = static_cast<std::size_t>(rate * 0.005);
  const std::vector<double> envelope = rmsEnvelope(samples, window);
  if (envelope.empty()) return {};
  const double loudest = *std::max_element(envelope.begin(), envelope.end());
  std::string keys;
  std::size_t i = 0;
  while (i < envelope.size()) {
    // A stretch starts at 20 % of the loudest window but lasts while it stays at 5 % or more, so a
    // key fading out is not cut in two.
    if (envelope[i] < 0.2 * loudest) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < envelope.size() && envelope[end] >= 0.05 * loudest) ++end;
    if ((end - i) * window >= static_cast<std::size_t>(rate * 0.02)) {
      // The middle of the stretch, clear of its edges.
      const std::size_t begin = i * window + (end - i) * window / 4;
      // Ten windows of 40 starting at window 100 are measured over samples 4100 to 4300.
      const std::size_t stop = std::min(samples.size(), i * window + (end - i) * window * 3 / 4);
      const auto strongest = [&](const std::array<double, 4>& tones) {
        std::size_t best = 0;
        for (std::size_t t = 1; t < tones.size(); ++t) {
          if (goertzelPower(samples, begin, stop, tones[t], rate) >
              goertzelPower(samples, begin, stop, tones[best], rate)) {
            best = t;
          }
        }
        return best;
      };
      keys += kKeys[strongest(kRows)][strongest(kColumns)];
    }
    i = end;
  }
  return keys;
}

}  // namespace wobble::test
