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

// Root mean square of samples [begin, end).
double rms(const std::vector<double>& samples, std::size_t begin, std::size_t end);

}  // namespace wobble::test
