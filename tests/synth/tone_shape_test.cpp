// The tone's shape: envelope, vibrato, pitch step and pulse width, measured from the
// samples against values worked out by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <vector>

#include "audio/audio_buffer.h"
#include "support/tone_analysis.h"
#include "synth/random_source.h"
#include "synth/synthesize_waveform.h"

namespace wobble {
namespace {

using test::channelSamples;

AudioBuffer makeBuffer(int sampleRate, int bytesPerSample = 2, int channels = 1) {
  AudioBuffer buffer = allocateSingleBuffer(20.0f, channels, bytesPerSample, sampleRate);
  buffer.setDataSize(0);
  return buffer;
}

std::vector<double> render(int rate, float frequencyHz, float durationSec, WaveStyle style, const ToneShape& shape,
                           int amplitude = 100) {
  AudioBuffer buffer = makeBuffer(rate);
  NoiseGenerator noise(7);
  synthesizeWaveform(&buffer, frequencyHz, amplitude, durationSec, style, shape, noise);
  return channelSamples(buffer);
}

// Frequency from the upward zero crossings in [begin, end), each placed between its two
// samples by linear interpolation.
double crossingFrequencyHz(const std::vector<double>& s, std::size_t begin, std::size_t end, double rate) {
  std::vector<double> times;
  for (std::size_t i = begin + 1; i < end; ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) times.push_back(static_cast<double>(i - 1) + -s[i - 1] / (s[i] - s[i - 1]));
  }
  if (times.size() < 2) return 0.0;
  return static_cast<double>(times.size() - 1) / (times.back() - times.front()) * rate;
}

// ---------------------------------------------------------------------------------------
// The envelope. A square at 100 Hz, 10000 frames a second for 1 s: 100 frames a cycle,
// and frame 25 of each cycle (phase pi/2) holds +32767 times the level, frame 75 minus
// that. The levels below are worked out from the segment lines by hand.

struct EnvelopeCase {
  const char* name;
  float attack, decay, sustain, release;
  bool fadeOut;
  std::vector<std::pair<int, double>> frameLevels;  // frame, expected level
};

std::ostream& operator<<(std::ostream& os, const EnvelopeCase& c) { return os << c.name; }

const std::vector<EnvelopeCase> kEnvelopes = {
    // 1000 frames of attack, 2000 of decay to 0.5, release over the last 3000.
    {"Segments",
     0.1f,
     0.2f,
     0.5f,
     0.3f,
     false,
     {{0, 0.0},
      {25, 0.025},
      {525, 0.525},
      {1025, 1.0 - 0.5 * 25.0 / 2000.0},
      {2025, 1.0 - 0.5 * 1025.0 / 2000.0},
      {3025, 0.5},
      {6975, 0.5},
      {7025, 0.5 - 0.5 * 25.0 / 3000.0},
      {8525, 0.5 - 0.5 * 1525.0 / 3000.0},
      {9975, 0.5 * 25.0 / 3000.0}}},
    // 1 + 1 + 2 s in a 1 s tone: each shrinks to a quarter of itself, 2500, 2500 and 5000
    // frames, and the release starts where the decay ends.
    {"ShrinkInProportion",
     1.0f,
     1.0f,
     0.5f,
     2.0f,
     false,
     {{1225, 0.49}, {2475, 0.99}, {3725, 1.0 - 0.5 * 1225.0 / 2500.0}, {5025, 0.5 - 0.5 * 25.0 / 5000.0},
      {7525, 0.5 - 0.5 * 2525.0 / 5000.0}}},
    // No decay: the level is the sustain level from the first frame.
    {"SustainAlone", 0.0f, 0.0f, 0.6f, 0.0f, false, {{25, 0.6}, {5025, 0.6}, {9975, 0.6}}},
    // A decay to silence, the coin's shape.
    {"DecayToSilence", 0.0f, 0.5f, 0.0f, 0.0f, false, {{25, 1.0 - 25.0 / 5000.0}, {2525, 0.495}, {5025, 0.0}}},
};

class EnvelopeTest : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(EnvelopeTest, LevelFollowsTheSegments) {
  const EnvelopeCase& c = GetParam();
  ToneShape shape;
  shape.attackSec = c.attack;
  shape.decaySec = c.decay;
  shape.sustainLevel = c.sustain;
  shape.releaseSec = c.release;
  const std::vector<double> s = render(10000, 100.0f, 1.0f, WaveStyle::square, shape);
  ASSERT_EQ(s.size(), 10000u);
  for (const auto& [frame, level] : c.frameLevels) {
    SCOPED_TRACE(frame);
    // Frame 25 of a cycle is high, frame 75 low; frame 0 sits at phase 0, high.
    const double sign = frame % 100 == 75 ? -1.0 : 1.0;
    EXPECT_NEAR(s[static_cast<std::size_t>(frame)], sign * 32767.0 * level, 1.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, EnvelopeTest, ::testing::ValuesIn(kEnvelopes),
                         [](const auto& info) { return std::string(info.param.name); });

// The envelope multiplies with the fades: the sustain's sample, then the fade-out's line.
TEST(ToneShapeTest, EnvelopeMultipliesWithTheFade) {
  ToneShape shape;
  shape.sustainLevel = 0.5f;
  shape.fadeOut = true;
  const std::vector<double> s = render(10000, 100.0f, 1.0f, WaveStyle::square, shape);
  // 32767 * 0.5 = 16383.5 rounds to 16384 (halves to even); times 1 - 5025/10000.
  EXPECT_NEAR(s[5025], 16384.0 * (1.0 - 0.5025), 1.0);
  EXPECT_NEAR(s[1075], -16384.0 * (1.0 - 0.1075), 1.0);
}

// ---------------------------------------------------------------------------------------
// Pitch: vibrato and the step change the instantaneous frequency, and the phase stays
// continuous through every change.

// The largest step between neighbouring samples a sine of amplitude a at frequency f can
// make at this rate, with a little room for rounding.
double largestSineStep(double a, double f, double rate) { return a * 2.0 * M_PI * f / rate + 2.0; }

TEST(ToneShapeTest, VibratoSwingsTheFrequencyByItsDepthAtItsRate) {
  ToneShape shape;
  shape.vibratoCents = 1200.0f;  // an octave up and down
  shape.vibratoRateHz = 2.0f;
  const double rate = 48000.0;
  const std::vector<double> s = render(48000, 1000.0f, 1.0f, WaveStyle::sine, shape);
  // sin(2 pi 2 t) is 1 at t = 0.125, 0 at 0.25 and -1 at 0.375: 2000, 1000 and 500 Hz.
  const struct {
    double t;
    double hz;
  } kPoints[] = {{0.125, 2000.0}, {0.25, 1000.0}, {0.375, 500.0}, {0.625, 2000.0}, {0.875, 500.0}};
  for (const auto& point : kPoints) {
    SCOPED_TRACE(point.t);
    const auto centre = static_cast<std::size_t>(point.t * rate);
    const std::size_t half = 240;  // 5 ms
    EXPECT_NEAR(crossingFrequencyHz(s, centre - half, centre + half, rate), point.hz, point.hz * 0.01);
  }
  double largest = 0.0;
  for (std::size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::abs(s[i] - s[i - 1]));
  EXPECT_LE(largest, largestSineStep(32767.0, 2000.0, rate));
}

TEST(ToneShapeTest, PitchStepMultipliesTheFrequencyFromItsTimeOn) {
  ToneShape shape;
  shape.pitchStepSemitones = 7.0f;
  shape.pitchStepSec = 0.25f;
  const double rate = 48000.0;
  const std::vector<double> s = render(48000, 500.0f, 1.0f, WaveStyle::sine, shape);
  const double stepped = 500.0 * std::pow(2.0, 7.0 / 12.0);  // 749.15 Hz
  EXPECT_NEAR(crossingFrequencyHz(s, 0, 11990, rate), 500.0, 0.05);
  EXPECT_NEAR(crossingFrequencyHz(s, 12010, 48000, rate), stepped, 0.05);
  // The step falls on frame 12000: the crossing intervals around it change there.
  std::vector<double> crossings;
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) crossings.push_back(static_cast<double>(i - 1) + -s[i - 1] / (s[i] - s[i - 1]));
  }
  for (std::size_t k = 1; k < crossings.size(); ++k) {
    const double period = crossings[k] - crossings[k - 1];
    if (crossings[k] < 12000.0) {
      EXPECT_NEAR(period, 96.0, 0.05) << crossings[k];
    } else if (crossings[k - 1] >= 12000.0) {
      EXPECT_NEAR(period, rate / stepped, 0.05) << crossings[k];
    }
  }
  EXPECT_LE(std::abs(s[12000] - s[11999]), largestSineStep(32767.0, stepped, rate));
}

// With sweep the step multiplies the swept frequency: 400 to 800 Hz over 1 s is 700 Hz at
// 0.75 s, an octave up 1400.
TEST(ToneShapeTest, PitchStepMultipliesTheSweep) {
  ToneShape shape;
  shape.sweep = true;
  shape.stopFrequencyHz = 800.0f;
  shape.pitchStepSemitones = 12.0f;
  shape.pitchStepSec = 0.5f;
  const std::vector<double> s = render(48000, 400.0f, 1.0f, WaveStyle::sine, shape);
  EXPECT_NEAR(crossingFrequencyHz(s, 11760, 12240, 48000.0), 500.0, 5.0);  // 0.25 s, unstepped
  EXPECT_NEAR(crossingFrequencyHz(s, 35760, 36240, 48000.0), 1400.0, 14.0);
}

// A step past half the rate stays at the highest frequency the rate holds instead of
// folding back to a low one.
TEST(ToneShapeTest, StepPastHalfTheRateStaysAtTheTop) {
  ToneShape shape;
  shape.pitchStepSemitones = 24.0f;
  shape.pitchStepSec = 0.0f;
  const std::vector<double> s = render(8000, 3000.0f, 0.5f, WaveStyle::sine, shape);
  // 12000 Hz asked; at most 4000 Hz can be held: every frame a half cycle.
  EXPECT_GE(crossingFrequencyHz(s, 0, s.size(), 8000.0), 3900.0);
}

// ---------------------------------------------------------------------------------------
// Pulse width: the share of each cycle the square spends high.

class DutyTest : public ::testing::TestWithParam<float> {};

TEST_P(DutyTest, SquareIsHighForItsShareOfEachCycle) {
  ToneShape shape;
  shape.dutyPercent = GetParam();
  // 480 Hz at 48000/s: 100 frames a cycle, 480 cycles.
  const std::vector<double> s = render(48000, 480.0f, 1.0f, WaveStyle::square, shape);
  int high = 0;
  for (double v : s) high += v > 0 ? 1 : 0;
  EXPECT_NEAR(static_cast<double>(high) / static_cast<double>(s.size()), GetParam() / 100.0, 0.011);
}

INSTANTIATE_TEST_SUITE_P(Duties, DutyTest, ::testing::Values(1.0f, 10.0f, 25.0f, 50.0f, 75.0f, 99.0f));

// ---------------------------------------------------------------------------------------
// Settings that shape nothing leave the tone's bytes exactly as an unshaped tone's.

struct NeutralCase {
  const char* name;
  WaveStyle style;
  void (*set)(ToneShape&);
};

std::ostream& operator<<(std::ostream& os, const NeutralCase& c) { return os << c.name; }

const NeutralCase kNeutral[] = {
    {"DecayWithFullSustain", WaveStyle::sine, [](ToneShape& s) { s.decaySec = 0.3f; }},
    {"VibratoRateWithoutDepth", WaveStyle::organ, [](ToneShape& s) { s.vibratoRateHz = 20.0f; }},
    {"StepTimeWithoutSemitones", WaveStyle::saw, [](ToneShape& s) { s.pitchStepSec = 0.5f; }},
    {"DutyOnASine", WaveStyle::sine, [](ToneShape& s) { s.dutyPercent = 30.0f; }},
    {"DutyOfHalfOnASquare", WaveStyle::square, [](ToneShape& s) { s.dutyPercent = 50.0f; }},
};

class NeutralShapeTest : public ::testing::TestWithParam<NeutralCase> {};

TEST_P(NeutralShapeTest, GivesTheUnshapedBytes) {
  for (const bool sweep : {false, true}) {
    ToneShape plain;
    plain.sweep = sweep;
    plain.stopFrequencyHz = 900.0f;
    plain.fadeIn = true;
    ToneShape neutral = plain;
    GetParam().set(neutral);
    AudioBuffer a = makeBuffer(22050, 2, 2);
    AudioBuffer b = makeBuffer(22050, 2, 2);
    NoiseGenerator na(3);
    NoiseGenerator nb(3);
    synthesizeWaveform(&a, 440.0f, 80, 1.3f, GetParam().style, plain, na);
    synthesizeWaveform(&b, 440.0f, 80, 1.3f, GetParam().style, neutral, nb);
    ASSERT_EQ(a.dataSize(), b.dataSize());
    EXPECT_EQ(std::memcmp(a.samples(), b.samples(), a.dataSize()), 0) << "sweep " << sweep;
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, NeutralShapeTest, ::testing::ValuesIn(kNeutral),
                         [](const auto& info) { return std::string(info.param.name); });

// Every layout and style takes the envelope: the noise styles too, and 8-bit stereo
// stores the shaped level in both channels.
TEST(ToneShapeTest, EveryStyleInEveryLayoutTakesTheEnvelope) {
  for (const WaveStyle style : {WaveStyle::sine, WaveStyle::buzzSaw, WaveStyle::noise, WaveStyle::guidedNoise}) {
    for (const auto& [bytes, channels] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 1}, std::pair{2, 2}}) {
      SCOPED_TRACE(::testing::Message() << static_cast<int>(style) << " " << bytes << "x" << channels);
      ToneShape shape;
      shape.releaseSec = 0.5f;  // the second half fades to silence
      AudioBuffer buffer = makeBuffer(11025, bytes, channels);
      NoiseGenerator noise(11);
      synthesizeWaveform(&buffer, 300.0f, 100, 1.0f, style, shape, noise);
      const std::vector<double> left = channelSamples(buffer, 0);
      const std::vector<double> right = channelSamples(buffer, channels - 1);
      EXPECT_EQ(left, right);
      const std::size_t n = left.size();
      const double first = test::rms(left, 0, n / 2);
      const double late = test::rms(left, n * 9 / 10, n);
      EXPECT_GT(first, 0.2 * (bytes == 1 ? 127.0 : 32767.0));
      // The last tenth lies under a level of 0.2 or less: its RMS under a fifth of the start's.
      EXPECT_LT(late, first * 0.2);
    }
  }
}

}  // namespace
}  // namespace wobble
