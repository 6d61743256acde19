// Band-limited tones (Smooth On) and pulses without DC, measured from the samples: the
// energy off a tone's harmonic series, the mean of a pulse, its levels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "audio/audio_buffer.h"
#include "support/sound_traits.h"
#include "support/tone_analysis.h"
#include "synth/random_source.h"
#include "synth/synthesize_waveform.h"

namespace wobble {
namespace {

using test::channelSamples;
using test::offHarmonicShare;

// One tone in 16-bit mono at `rate`, at 70 %: the ringing of a band-limited edge stays below
// full scale, so nothing is clipped.
std::vector<double> render(int rate, float frequencyHz, float durationSec, WaveStyle style, const ToneShape& shape,
                           int amplitude = 70) {
  AudioBuffer buffer = allocateSingleBuffer(20.0f, 1, 2, rate);
  NoiseGenerator noise(1);
  synthesizeWaveform(&buffer, frequencyHz, amplitude, durationSec, style, shape, noise);
  return channelSamples(buffer);
}

double decibels(double share) { return 10.0 * std::log10(share); }

// The figures measured, for the test's XML report (--gtest_output=xml).
void recordFigures(double plainDb, double smoothDb) {
  ::testing::Test::RecordProperty("plain_dB", std::to_string(plainDb));
  ::testing::Test::RecordProperty("smooth_dB", std::to_string(smoothDb));
}

// ---------------------------------------------------------------------------------------
// Steady tones: the share of the energy off the harmonic series, by a DFT over whole
// cycles from 0.1 s into a 1.2 s tone (so neither end is in it). The targets: a 1 kHz square
// or saw at 44100/s at most -60 dB, at 5 kHz at most -40 dB, and at 5512.5/s (5513) no tone
// above -40 dB. Plain, the 1 kHz square is at -17 dB.

struct SteadyCase {
  const char* name;
  WaveStyle style;
  int rate;
  float frequencyHz;
  float dutyPercent;
  double limitDb;
};

void PrintTo(const SteadyCase& c, std::ostream* os) { *os << c.name; }

const SteadyCase kSteady[] = {
    {"Square1k", WaveStyle::square, 44100, 1000.0f, 50.0f, -60.0},
    {"Saw1k", WaveStyle::saw, 44100, 1000.0f, 50.0f, -60.0},
    {"Pulse25_1k", WaveStyle::square, 44100, 1000.0f, 25.0f, -60.0},
    {"Pulse10_1k", WaveStyle::square, 44100, 1000.0f, 10.0f, -60.0},
    {"BuzzSaw1k", WaveStyle::buzzSaw, 44100, 1000.0f, 50.0f, -60.0},
    {"Triangle1k", WaveStyle::triangle, 44100, 1000.0f, 50.0f, -60.0},
    {"Square5k", WaveStyle::square, 44100, 5000.0f, 50.0f, -40.0},
    {"Saw5k", WaveStyle::saw, 44100, 5000.0f, 50.0f, -40.0},
    {"Pulse75_5k", WaveStyle::square, 44100, 5000.0f, 75.0f, -40.0},
    {"BuzzSaw5k", WaveStyle::buzzSaw, 44100, 5000.0f, 50.0f, -40.0},
    {"Triangle5k", WaveStyle::triangle, 44100, 5000.0f, 50.0f, -40.0},
    // Between an eighth and a sixth of the rate a tone passes from corners to partials.
    {"Square6100", WaveStyle::square, 44100, 6100.0f, 50.0f, -40.0},
    {"Pulse30_6100", WaveStyle::square, 44100, 6100.0f, 30.0f, -40.0},
    {"Saw6100", WaveStyle::saw, 44100, 6100.0f, 50.0f, -40.0},
    {"Triangle6100", WaveStyle::triangle, 44100, 6100.0f, 50.0f, -40.0},
    // Plain, the organ's double octave (32 kHz) and the chunosta's third partial (24 kHz)
    // fold back at 8 kHz.
    {"Organ8k", WaveStyle::organ, 44100, 8000.0f, 50.0f, -40.0},
    {"Chunosta8k", WaveStyle::chunosta, 44100, 8000.0f, 50.0f, -40.0},
    {"Square220At5512", WaveStyle::square, 5513, 220.0f, 50.0f, -40.0},
    {"Square880At5512", WaveStyle::square, 5513, 880.0f, 50.0f, -40.0},
    {"Square2000At5512", WaveStyle::square, 5513, 2000.0f, 50.0f, -40.0},
    {"Pulse10_880At5512", WaveStyle::square, 5513, 880.0f, 10.0f, -40.0},
    {"Saw220At5512", WaveStyle::saw, 5513, 220.0f, 50.0f, -40.0},
    {"Saw880At5512", WaveStyle::saw, 5513, 880.0f, 50.0f, -40.0},
    {"Saw2000At5512", WaveStyle::saw, 5513, 2000.0f, 50.0f, -40.0},
    {"BuzzSaw880At5512", WaveStyle::buzzSaw, 5513, 880.0f, 50.0f, -40.0},
    {"BuzzSaw2000At5512", WaveStyle::buzzSaw, 5513, 2000.0f, 50.0f, -40.0},
    {"Triangle880At5512", WaveStyle::triangle, 5513, 880.0f, 50.0f, -40.0},
    {"Triangle2000At5512", WaveStyle::triangle, 5513, 2000.0f, 50.0f, -40.0},
    {"Chunosta1000At5512", WaveStyle::chunosta, 5513, 1000.0f, 50.0f, -40.0},
    {"Organ880At5512", WaveStyle::organ, 5513, 880.0f, 50.0f, -40.0},
    {"Organ2000At5512", WaveStyle::organ, 5513, 2000.0f, 50.0f, -40.0},
};

class SmoothSteadyToneTest : public ::testing::TestWithParam<SteadyCase> {};

TEST_P(SmoothSteadyToneTest, LittleEnergyFoldsOffTheHarmonicSeries) {
  const SteadyCase& c = GetParam();
  ToneShape shape;
  shape.dutyPercent = c.dutyPercent;
  shape.smooth = true;
  const std::vector<double> s = render(c.rate, c.frequencyHz, 1.2f, c.style, shape);
  // At 44100/s a tenth of a second (whole cycles of each pitch here); at 5513/s a second.
  const std::size_t n = c.rate == 44100 ? 4410 : 5513;
  const auto cycles = static_cast<std::size_t>(std::lround(c.frequencyHz * static_cast<double>(n) / c.rate));
  const double smoothDb = decibels(offHarmonicShare(s, static_cast<std::size_t>(c.rate) / 10, n, cycles));
  // The same tone plain folds far more: the measure sees what Smooth takes away.
  shape.smooth = false;
  const std::vector<double> plain = render(c.rate, c.frequencyHz, 1.2f, c.style, shape);
  const double plainDb = decibels(offHarmonicShare(plain, static_cast<std::size_t>(c.rate) / 10, n, cycles));
  recordFigures(plainDb, smoothDb);
  EXPECT_LE(smoothDb, c.limitDb) << "plain " << plainDb << " dB";
  EXPECT_GT(plainDb, smoothDb + 10.0);
}

INSTANTIATE_TEST_SUITE_P(Targets, SmoothSteadyToneTest, ::testing::ValuesIn(kSteady),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// The level: a smooth tone holds the partials of its style that lie below half the rate, at
// their own levels, whether its corners are smoothed (low), it is made of its partials (from
// a sixth of the rate) or it passes from one to the other (between an eighth and a sixth).
// Its RMS is then that of those partials, worked out from the style's series: the saw's k-th
// partial is 2 / (pi k), the square's 4 / (pi k) and the triangle's 8 / (pi k)^2 for odd k.
// The filter behind the smoothed corners softens the partials near half the rate a little.

struct LevelCase {
  const char* name;
  WaveStyle style;
  int rate;
  float frequencyHz;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

const LevelCase kLevels[] = {
    {"Saw2000", WaveStyle::saw, 44100, 2000.0f},           {"Saw6100", WaveStyle::saw, 44100, 6100.0f},
    {"Saw9000", WaveStyle::saw, 44100, 9000.0f},           {"Square2000", WaveStyle::square, 44100, 2000.0f},
    {"Square6100", WaveStyle::square, 44100, 6100.0f},     {"Square9000", WaveStyle::square, 44100, 9000.0f},
    {"Triangle6100", WaveStyle::triangle, 44100, 6100.0f}, {"Triangle9000", WaveStyle::triangle, 44100, 9000.0f},
    {"Square800At5512", WaveStyle::square, 5513, 800.0f},  {"Saw2500At5512", WaveStyle::saw, 5513, 2500.0f},
};

class SmoothLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(SmoothLevelTest, HoldsThePartialsBelowHalfTheRate) {
  const LevelCase& c = GetParam();
  ToneShape shape;
  shape.smooth = true;
  const std::vector<double> s = render(c.rate, c.frequencyHz, 1.0f, c.style, shape, 50);
  double squares = 0.0;
  for (int k = 1; k * c.frequencyHz < c.rate / 2.0; ++k) {
    const double pk = M_PI * k;
    const double partial = c.style == WaveStyle::saw      ? 2.0 / pk
                           : k % 2 == 0                   ? 0.0
                           : c.style == WaveStyle::square ? 4.0 / pk
                                                          : 8.0 / (pk * pk);
    squares += partial * partial / 2.0;
  }
  const double expected = 0.5 * 32767.0 * std::sqrt(squares);
  EXPECT_NEAR(test::rms(s, 0, s.size()) / expected, 1.0, 0.04);
}

INSTANTIATE_TEST_SUITE_P(Partials, SmoothLevelTest, ::testing::ValuesIn(kLevels),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Moving pitch: a sweep, vibrato, a pitch step. Between 11 and 14 kHz at 44100/s a tone's
// second partial lies above half the rate, so band-limited it is a single moving partial,
// and everything the plain tone folds back lands outside that band (its second partial near
// 19 kHz, its third below 10 kHz, its fourth below 10 kHz). The share of the energy outside
// the band, by a Hann-windowed spectrum over the last 0.74 s of a 1 s tone, measures the
// folding however the pitch moves.

struct MovingCase {
  const char* name;
  WaveStyle style;
  float dutyPercent;
  void (*move)(ToneShape&);
  float frequencyHz;
  double bandLowHz;
  double bandHighHz;
};

void PrintTo(const MovingCase& c, std::ostream* os) { *os << c.name; }

void sweepUp(ToneShape& s) {
  s.sweep = true;
  s.stopFrequencyHz = 13500.0f;
}
// 50 cents either way of 12.5 kHz: 12.14 to 12.87 kHz.
void vibrato(ToneShape& s) {
  s.vibratoCents = 50.0f;
  s.vibratoRateHz = 6.0f;
}
// Two semitones up after 0.2 s: 11.5 to 12.91 kHz. The step itself is a bend of the tone
// (its frequency jumps), whose spread no band-limiting takes away, so the spectrum is taken
// after it.
void pitchStep(ToneShape& s) {
  s.pitchStepSemitones = 2.0f;
  s.pitchStepSec = 0.2f;
}

const MovingCase kMoving[] = {
    {"SawSweep", WaveStyle::saw, 50.0f, sweepUp, 11500.0f, 11300.0, 13700.0},
    {"Pulse25Sweep", WaveStyle::square, 25.0f, sweepUp, 11500.0f, 11300.0, 13700.0},
    {"TriangleSweep", WaveStyle::triangle, 50.0f, sweepUp, 11500.0f, 11300.0, 13700.0},
    {"BuzzSawSweep", WaveStyle::buzzSaw, 50.0f, sweepUp, 11500.0f, 11300.0, 13700.0},
    {"OrganSweep", WaveStyle::organ, 50.0f, sweepUp, 11500.0f, 11300.0, 13700.0},
    {"SquareVibrato", WaveStyle::square, 50.0f, vibrato, 12500.0f, 12000.0, 13000.0},
    {"SawVibrato", WaveStyle::saw, 50.0f, vibrato, 12500.0f, 12000.0, 13000.0},
    {"ChunostaVibrato", WaveStyle::chunosta, 50.0f, vibrato, 12500.0f, 12000.0, 13000.0},
    {"SawPitchStep", WaveStyle::saw, 50.0f, pitchStep, 11500.0f, 12700.0, 13100.0},
    {"SquarePitchStep", WaveStyle::square, 50.0f, pitchStep, 11500.0f, 12700.0, 13100.0},
};

// The share of the energy of the last 32768 samples (0.26 s to 1 s) outside [lowHz, highHz].
double shareOutsideBand(const std::vector<double>& s, double lowHz, double highHz) {
  constexpr std::size_t kN = 32768;
  const std::vector<double> power = test::powerSpectrum(s, s.size() - kN, kN);
  double inside = 0.0;
  double whole = 0.0;
  // Bins from 4 up: the window's spread of a DC offset stays out.
  for (std::size_t bin = 4; bin < power.size(); ++bin) {
    const double hz = static_cast<double>(bin) * 44100.0 / kN;
    whole += power[bin];
    if (hz >= lowHz && hz <= highHz) inside += power[bin];
  }
  return (whole - inside) / whole;
}

class SmoothMovingToneTest : public ::testing::TestWithParam<MovingCase> {};

TEST_P(SmoothMovingToneTest, NothingFoldsBackWhileThePitchMoves) {
  const MovingCase& c = GetParam();
  ToneShape shape;
  shape.dutyPercent = c.dutyPercent;
  c.move(shape);
  shape.smooth = true;
  const double smoothDb =
      decibels(shareOutsideBand(render(44100, c.frequencyHz, 1.0f, c.style, shape), c.bandLowHz, c.bandHighHz));
  shape.smooth = false;
  const double plainDb =
      decibels(shareOutsideBand(render(44100, c.frequencyHz, 1.0f, c.style, shape), c.bandLowHz, c.bandHighHz));
  recordFigures(plainDb, smoothDb);
  EXPECT_LE(smoothDb, -50.0) << "plain " << plainDb << " dB";
  EXPECT_GT(plainDb, smoothDb + 20.0);
}

INSTANTIATE_TEST_SUITE_P(Moves, SmoothMovingToneTest, ::testing::ValuesIn(kMoving),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Pulses without DC: a duty other than 50 keeps the larger level at the amplitude and sets
// the smaller so that the mean is 0, plain and smooth alike. 100 Hz at 44100/s: 441 frames a
// cycle, the shorter part at least 44 frames, so the middle of each part lies beyond the
// ringing of a smooth edge and holds the level itself.

struct PulseCase {
  float dutyPercent;
  bool smooth;
};

void PrintTo(const PulseCase& c, std::ostream* os) { *os << c.dutyPercent << (c.smooth ? " smooth" : " plain"); }

class PulseTest : public ::testing::TestWithParam<PulseCase> {};

TEST_P(PulseTest, MeanIsZeroAndTheLargerLevelIsTheAmplitude) {
  const PulseCase& c = GetParam();
  ToneShape shape;
  shape.dutyPercent = c.dutyPercent;
  shape.smooth = c.smooth;
  const std::vector<double> s = render(44100, 100.0f, 1.0f, WaveStyle::square, shape, 80);
  ASSERT_EQ(s.size(), 44100u);
  double sum = 0.0;
  for (double v : s) sum += v;
  EXPECT_LT(std::fabs(sum / static_cast<double>(s.size())), 0.005 * 32767.0);

  // 80 % of 32767 is 26213.6; a pulse high for a share d of the cycle sits at +A and
  // -A d / (1 - d), one high for more, at +A (1 - d) / d and -A.
  const double d = c.dutyPercent / 100.0;
  const double amplitude = 0.8 * 32767.0;
  const double high = d < 0.5 ? amplitude : amplitude * (1.0 - d) / d;
  const double low = d < 0.5 ? -amplitude * d / (1.0 - d) : -amplitude;
  // The middle of the high and of the low part of the cycle, in every tenth cycle.
  for (std::size_t cycle = 0; cycle < 100; cycle += 10) {
    const std::size_t start = cycle * 441;
    EXPECT_NEAR(s[start + static_cast<std::size_t>(441.0 * d / 2.0)], high, 1.0) << "cycle " << cycle;
    EXPECT_NEAR(s[start + static_cast<std::size_t>(441.0 * (1.0 + d) / 2.0)], low, 1.0) << "cycle " << cycle;
  }
  if (!c.smooth) {
    // Plain, the levels are all there is: the peak is the amplitude, rounded.
    const auto [lowest, highest] = std::minmax_element(s.begin(), s.end());
    EXPECT_EQ(std::max(-*lowest, *highest), 26214.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Duties, PulseTest,
                         ::testing::Values(PulseCase{10, false}, PulseCase{25, false}, PulseCase{75, false},
                                           PulseCase{90, false}, PulseCase{10, true}, PulseCase{25, true},
                                           PulseCase{75, true}, PulseCase{90, true}));

}  // namespace
}  // namespace wobble
