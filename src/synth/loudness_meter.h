#pragma once
// How loud a sound is, as ITU-R BS.1770 measures it: each channel through the K-weighting
// pre-filter (a high shelf, +4 dB above about 2 kHz as the head hears them, and a
// high-pass below about 40 Hz), the mean square over a 400 ms window summed over the
// channels, each weighted 1 as the standard weights left and right, and
// -0.691 + 10 log10 of it in LUFS: a 1 kHz sine at full scale on both channels reads 0.0,
// on one channel -3.0. The figure that levels a sound is its loudest window: the maximum
// momentary loudness.

#include <array>
#include <span>

#include "audio/audio_buffer.h"
#include "core/output_format.h"

namespace wobble {

// y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2].
struct BiquadCoefficients {
  double b0, b1, b2, a1, a2;
};

// The K-weighting pre-filter at `sampleRate` (up to 48000/s): the shelf, then the
// high-pass. At 48000/s these are the standard's own coefficients; at the other rates each
// stage keeps the standard's poles in seconds and matches its curve at 0 Hz, at a quarter
// and at half the rate (see loudness_meter.cpp).
std::array<BiquadCoefficients, 2> kWeightingFilter(double sampleRate);

// A momentary window: 400 ms.
inline constexpr double kMomentaryWindowSeconds = 0.4;

// The largest momentary loudness of the sound in LUFS, over every 400 ms window it holds
// (round(0.4 * rate) frames), window after window one frame apart; a sound shorter than a
// window is one window of its own length. -infinity for silence or no frames.
//
// A window every frame, not every 100 ms as meters that print a reading step theirs: the
// figure then does not depend on where the sound starts (silence put before it, a trim),
// and no short loud part falls between two windows. Over the same weighted samples it is
// never below the maximum of windows stepped every 100 ms, as theirs are a few of ours.
//
// A mono sound counts as one channel, as the standard and other meters count it: a mono
// sound that a game places between two speakers with an equal-power pan keeps the power
// of one channel. The same tone on both channels of a stereo sound reads 3 LU louder.
//
// `interleaved` holds `channels` samples a frame, full scale 1.0.
double maxMomentaryLoudness(std::span<const double> interleaved, int channels, double sampleRate);

// The same of a buffer's sound in `format`: 16-bit samples over 32768, 8-bit ones less
// 128 over 128, as sound files are read.
double maxMomentaryLoudness(const AudioBuffer& buffer, const OutputFormat& format);

}  // namespace wobble
