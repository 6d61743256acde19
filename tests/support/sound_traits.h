#pragma once
// What a sound is like, measured from its samples alone: its pitch over time, its level
// over time, how noise-like it is, the notes sounding at once, the DTMF keys it dials.
// Independent of the code that made the sound.

#include <cstddef>
#include <string>
#include <vector>

namespace wobble::test {

// The power spectrum of `n` samples from `begin` (n a power of two; samples past the end
// read 0) under a Hann window: bins 0 .. n/2.
std::vector<double> powerSpectrum(const std::vector<double>& samples, std::size_t begin, std::size_t n);

// The frequency of the strongest bin of the spectrum above 30 Hz, refined between the
// neighbouring bins (a parabola through the log powers).
double strongestHz(const std::vector<double>& power, std::size_t n, double rate);

struct PitchPoint {
  double seconds;  // the window's centre
  double hz;
};

// The strongest frequency every `hop` samples, over windows of `n`, for the windows whose
// RMS is at least `minShare` of the loudest window's.
std::vector<PitchPoint> pitchTrack(const std::vector<double>& samples, double rate, std::size_t n, std::size_t hop,
                                   double minShare);

// Runs of the track where each point is within `tolerance` (0.03 is 3 %) of the run's first
// point; runs shorter than `shortest` points are dropped. Each run gives its median pitch and
// the times of its first and last point.
struct Note {
  double hz;
  double startSeconds;
  double endSeconds;
};
std::vector<Note> notesOf(const std::vector<PitchPoint>& track, double tolerance, std::size_t shortest);

// RMS of consecutive windows of `window` samples.
std::vector<double> rmsEnvelope(const std::vector<double>& samples, std::size_t window);

// Spectral flatness (geometric over arithmetic mean of the power) of the sound's loud part:
// for each window of `n` (half overlapping) whose RMS is at least a tenth of the loudest,
// over the bins from the lowest up to the highest within 20 dB of the window's strongest;
// the median of the windows. White noise gives about 0.56 (the mean of the log of a
// periodogram's bins lies Euler's constant below the log of their mean), a tone near 0.
double spectralFlatness(const std::vector<double>& samples, std::size_t n);

// The share of neighbouring windows of `n` (not overlapping, each at least a tenth of the
// loudest window's RMS) whose strongest frequencies lie within 10 % of each other: near 1
// for a tone, even a swept one, and low for noise, whose strongest bin wanders at random.
// 1 when there are fewer than two such windows.
double pitchSteadiness(const std::vector<double>& samples, double rate, std::size_t n);

// The peaks of the spectrum with at least `share` of the strongest peak's power, at least
// `apart` bins from a stronger one.
int spectralPeaks(const std::vector<double>& power, double share, std::size_t apart);

// The DTMF keys in the sound: each stretch of sound between silences, longer than 20 ms, is
// one key, the strongest of the four row and four column tones of ITU-T Q.23 (Goertzel).
std::string decodeDtmf(const std::vector<double>& samples, double rate);

}  // namespace wobble::test
