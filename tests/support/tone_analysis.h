#pragma once
// Measuring tones from their samples, independently of the code that made them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/audio_buffer.h"

namespace wobble::test {

// The signed samples of one channel of a buffer's data, in the buffer's scale
// (8-bit: byte - 128; 16-bit: the signed value).
std::vector<double> channelSamples(const AudioBuffer& buffer, int channel = 0);

// Signed sample at frame `frame`, channel `channel` (8-bit: byte - 128).
int sampleAt(const AudioBuffer& buffer, std::size_t frame, int channel = 0);

// Number of sign changes from negative to non-negative ("upward crossings").
int upwardZeroCrossings(const std::vector<double>& samples, std::size_t begin, std::size_t end);

// Power of `frequencyHz` in samples [begin, end) by the Goertzel algorithm, normalised so
// that a sine of amplitude A gives about A^2 / 4 * n^2 / n^2 = A^2/4.
double goertzelPower(const std::vector<double>& samples, std::size_t begin, std::size_t end, double frequencyHz,
                     double sampleRate);

// The share of the energy of samples [begin, begin + n) that lies off the harmonic series
// of a tone holding exactly `cycles` cycles in them: the DFT of the n samples (their mean
// taken out) has the tone's harmonics in bins cycles, 2 cycles, ...; everything else, the
// energy that folded back from above half the rate among it, is off the series. 1e-6 is
// -60 dB.
double offHarmonicShare(const std::vector<double>& samples, std::size_t begin, std::size_t n, std::size_t cycles);

// Root mean square of samples [begin, end).
double rms(const std::vector<double>& samples, std::size_t begin, std::size_t end);

}  // namespace wobble::test
