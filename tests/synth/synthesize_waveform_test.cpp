#include "synth/synthesize_waveform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "audio/audio_buffer.h"
#include "support/tone_analysis.h"
#include "synth/random_source.h"

namespace wobble {
namespace {

using test::channelSamples;
using test::goertzelPower;
using test::sampleAt;
using test::upwardZeroCrossings;

// An empty buffer of 20 seconds in the given format, as the program allocates them.
AudioBuffer makeBuffer(int sampleRate, int bytesPerSample, int channels) {
  AudioBuffer buffer = allocateSingleBuffer(20.0f, channels, bytesPerSample, sampleRate);
  buffer.setDataSize(0);
  return buffer;
}

// The noise styles' seed in every test here.
constexpr std::uint32_t kNoiseSeed = 20240611;

FieldRewrites synthesize(AudioBuffer& buffer, float frequencyHz, int amplitude, float durationSec, WaveStyle style,
                         const ToneShape& shape = {}) {
  NoiseGenerator noise(kNoiseSeed);
  return synthesizeWaveform(&buffer, frequencyHz, amplitude, durationSec, style, shape, noise);
}

// Frequency from the upward zero crossings in [begin, end), each placed between its two
// samples by linear interpolation, so fractions of a cycle count.
double crossingFrequencyHz(const std::vector<double>& s, std::size_t begin, std::size_t end, double sampleRate) {
  std::vector<double> times;
  for (std::size_t i = begin + 1; i < end; ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      times.push_back(static_cast<double>(i - 1) + -s[i - 1] / (s[i] - s[i - 1]));
    }
  }
  if (times.size() < 2) return 0.0;
  return static_cast<double>(times.size() - 1) / (times.back() - times.front()) * sampleRate;
}

// ---------------------------------------------------------------------------------------
// Where each style starts and where it goes. 441 Hz at 44100/s for 1 s is 100 frames per
// cycle, so frame k sits at start phase + k * 2pi/100. Values worked out from each style's
// formula at amplitude 100 in 16 bits (scale 32767). Later frames may differ by 2 from the
// exact value because the phase is a single-precision accumulator.

struct StyleCase {
  const char* name;
  WaveStyle style;
  int firstMove;  // sign of the first change after frame 0; 0: the tone never changes
  std::vector<int> atFrames0_1_10_30_60_90;
};

void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.name; }

const StyleCase kStyles[] = {
    {"Sine", WaveStyle::sine, +1, {0, 2057, 19260, 31163, -19260, -19260}},
    // Starts at phase pi: (p - pi)/pi is 0 there and rises; wraps to -1 half a cycle on.
    {"Saw", WaveStyle::saw, +1, {0, 655, 6553, 19660, -26214, -6553}},
    // The saw bent by the power pi: 0.02^pi of full scale at frame 1 rounds to 0.
    {"BuzzSaw", WaveStyle::buzzSaw, +1, {0, 0, 209, 6584, -16255, -209}},
    {"Square", WaveStyle::square, -1, {32767, 32767, 32767, 32767, -32767, -32767}},
    // Starts at phase pi/2, the foot of the rising edge.
    {"Triangle", WaveStyle::triangle, +1, {0, 1311, 13107, 26214, -13107, -13107}},
    // sin p sin 2p from pi/2 falls first; the scale 32767 / 0.7698 makes its peak full scale.
    {"Chunosta", WaveStyle::chunosta, -1, {0, -5324, -32751, -7731, 32751, 32751}},
    // (sin p + sin 2p + sin 4p) * 32767 / 2.25.
    {"Organ", WaveStyle::organ, +1, {0, 6361, 30970, 19141, 13850, -30970}},
    {"Silence", WaveStyle::silence, 0, {0, 0, 0, 0, 0, 0}},
};

class StyleStartTest : public ::testing::TestWithParam<StyleCase> {};

TEST_P(StyleStartTest, FirstSamplesFollowTheStyleFormula) {
  const StyleCase& c = GetParam();
  AudioBuffer buffer = makeBuffer(44100, 2, 1);
  synthesize(buffer, 441.0f, 100, 1.0f, c.style);
  ASSERT_EQ(buffer.dataSize(), 88200u);

  const std::vector<double> s = channelSamples(buffer);
  EXPECT_EQ(s[0], c.atFrames0_1_10_30_60_90[0]) << "first sample";
  const std::size_t frames[] = {1, 10, 30, 60, 90};
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_NEAR(s[frames[k]], c.atFrames0_1_10_30_60_90[k + 1], 2.0) << "frame " << frames[k];
  }

  const auto moved = std::find_if(s.begin(), s.end(), [&](double v) { return v != s[0]; });
  if (c.firstMove == 0) {
    EXPECT_EQ(moved, s.end());
  } else {
    ASSERT_NE(moved, s.end());
    EXPECT_EQ(*moved > s[0] ? +1 : -1, c.firstMove) << "first change at frame " << (moved - s.begin());
  }
}

INSTANTIATE_TEST_SUITE_P(Styles, StyleStartTest, ::testing::ValuesIn(kStyles),
                         [](const auto& info) { return std::string(info.param.name); });

// The two styles whose scale is divided so that their peak lands at (chunosta) or just
// under (organ) full scale. Over a second of 100-frame cycles the largest sample lies
// between the peak on the 100-frame grid and the true peak.
TEST(SynthesizeWaveformTest, ChunostaAndOrganPeaksStayAtFullScale) {
  struct PeakCase {
    WaveStyle style;
    double lowest;
    double highest;
  };
  // chunosta: true peak 32767, on the grid 32750.8. organ: 2.23255 * 32767 / 2.25 =
  // 32512.9, on the grid 32489.0.
  for (const PeakCase& c :
       {PeakCase{WaveStyle::chunosta, 32748.0, 32767.0}, PeakCase{WaveStyle::organ, 32487.0, 32513.0}}) {
    AudioBuffer buffer = makeBuffer(44100, 2, 1);
    synthesize(buffer, 441.0f, 100, 1.0f, c.style);
    double peak = 0.0;
    for (double v : channelSamples(buffer)) peak = std::max(peak, std::fabs(v));
    EXPECT_GE(peak, c.lowest) << static_cast<int>(c.style);
    EXPECT_LE(peak, c.highest) << static_cast<int>(c.style);
  }
}

// ---------------------------------------------------------------------------------------
// Amplitude: percent of the largest sample, clamped to 0..100, the scale rounded half to
// even when the sample is made. Square gives the scale itself: +A, then -A after pi.

struct AmplitudeCase {
  const char* name;
  int bytesPerSample;
  int amplitude;
  int high;  // raw stored value: the byte for 8 bits, the signed sample for 16 bits
  int low;
};

void PrintTo(const AmplitudeCase& c, std::ostream* os) { *os << c.name; }

const AmplitudeCase kAmplitudes[] = {
    {"Full8Bit", 1, 100, 255, 1},
    {"Above100Clamps8Bit", 1, 150, 255, 1},
    {"NegativeIsSilent8Bit", 1, -20, 128, 128},
    {"HalfRoundsToEven8Bit", 1, 50, 192, 64},  // 63.5 -> 64
    {"Full16Bit", 2, 100, 32767, -32767},
    {"HalfRoundsToEven16Bit", 2, 50, 16384, -16384},  // 16383.5 -> 16384
    {"OnePercent16Bit", 2, 1, 328, -328},             // 327.67
};

class SquareAmplitudeTest : public ::testing::TestWithParam<AmplitudeCase> {};

TEST_P(SquareAmplitudeTest, StoresPlusAThenMinusA) {
  const AmplitudeCase& c = GetParam();
  AudioBuffer buffer = makeBuffer(44100, c.bytesPerSample, 1);
  synthesize(buffer, 441.0f, c.amplitude, 1.0f, WaveStyle::square);
  // Frame 0 is at phase 0, frame 75 at 3pi/2.
  const auto raw = [&](std::size_t frame) {
    return c.bytesPerSample == 1 ? static_cast<int>(buffer.samples()[frame]) : sampleAt(buffer, frame);
  };
  EXPECT_EQ(raw(0), c.high);
  EXPECT_EQ(raw(75), c.low);
}

INSTANTIATE_TEST_SUITE_P(Amplitudes, SquareAmplitudeTest, ::testing::ValuesIn(kAmplitudes),
                         [](const auto& info) { return std::string(info.param.name); });

// 12000 Hz at 48000/s is a quarter turn per frame. 2pi/4 in single precision is exactly
// the float of pi/2 (6.2831855f is four times it), and doubling it is exact, so frame 2
// sits at exactly 3.1415927f, where square is 0: the byte 128.
TEST(SynthesizeWaveformTest, SquareIsSilentAtExactlyPi) {
  AudioBuffer buffer = makeBuffer(48000, 1, 1);
  synthesize(buffer, 12000.0f, 100, 1.0f, WaveStyle::square);
  ASSERT_EQ(buffer.dataSize(), 48000u);
  const std::uint8_t* bytes = buffer.samples();
  EXPECT_EQ(bytes[0], 255);
  EXPECT_EQ(bytes[1], 255);
  EXPECT_EQ(bytes[2], 128);
  EXPECT_EQ(bytes[3], 1);
  int highs = 0;
  int lows = 0;
  for (std::size_t i = 0; i < buffer.dataSize(); ++i) {
    ASSERT_TRUE(bytes[i] == 255 || bytes[i] == 128 || bytes[i] == 1) << "frame " << i;
    highs += bytes[i] == 255;
    lows += bytes[i] == 1;
  }
  EXPECT_GT(highs, 12000);
  EXPECT_GT(lows, 12000);
}

// ---------------------------------------------------------------------------------------
// Frequency clamps: at or above half the rate the tone becomes rate/2 - 1 and the field
// shows that rounded half to even; below 20 it becomes 20 and the field "20". The tone is
// measured with the Goertzel filter over its one second: the clamped, whole-cycle frequency
// holds the sine's power, the bin 1 Hz below holds none of it.

struct ClampCase {
  const char* name;
  int sampleRate;
  float inputHz;
  std::optional<std::string> rewrite;
  double toneHz;
};

void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.name; }

const ClampCase kClamps[] = {
    // 5513/2 - 1 = 2755.5: the field shows 2756 (half to even) and whole cycles make it
    // 2756 Hz (half away from zero).
    {"AboveHalfRate5513", 5513, 30000.0f, "2756", 2756.0},
    {"AboveHalfRate11025", 11025, 30000.0f, "5512", 5512.0},  // 5511.5
    {"AboveHalfRate22050", 22050, 30000.0f, "11024", 11024.0},
    {"AboveHalfRate44100", 44100, 30000.0f, "22049", 22049.0},
    {"AboveHalfRate48000", 48000, 30000.0f, "23999", 23999.0},
    {"AtHalfRate44100", 44100, 22050.0f, "22049", 22049.0},
    {"JustBelowHalfRate44100", 44100, 22049.0f, std::nullopt, 22049.0},
    {"JustBelowHalfRate5513", 5513, 2756.4f, std::nullopt, 2756.0},
    {"Below20", 44100, 5.0f, "20", 20.0},
    {"Zero", 44100, 0.0f, "20", 20.0},
    {"Negative", 44100, -440.0f, "20", 20.0},
    {"Exactly20", 44100, 20.0f, std::nullopt, 20.0},
};

class FrequencyClampTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(FrequencyClampTest, ClampsAndRewritesTheField) {
  const ClampCase& c = GetParam();
  AudioBuffer buffer = makeBuffer(c.sampleRate, 2, 1);
  const FieldRewrites rewrites = synthesize(buffer, c.inputHz, 50, 1.0f, WaveStyle::sine);
  EXPECT_EQ(rewrites.frequencyText, c.rewrite);
  EXPECT_FALSE(rewrites.freqStopText.has_value());

  const std::vector<double> s = channelSamples(buffer);
  ASSERT_EQ(s.size(), static_cast<std::size_t>(c.sampleRate));
  const double a = 32767.0 * 50 / 100;
  const double sinePower = a * a / 4.0;
  EXPECT_GT(goertzelPower(s, 0, s.size(), c.toneHz, c.sampleRate), 0.9 * sinePower);
  EXPECT_LT(goertzelPower(s, 0, s.size(), c.toneHz - 1.0, c.sampleRate), 0.01 * sinePower);
}

INSTANTIATE_TEST_SUITE_P(Clamps, FrequencyClampTest, ::testing::ValuesIn(kClamps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SynthesizeWaveformTest, AbsentBufferIsIgnoredWithoutRewrites) {
  AudioBuffer absent;
  NoiseGenerator noise;
  const FieldRewrites rewrites =
      synthesizeWaveform(&absent, 30000.0f, 50, 1.0f, WaveStyle::sine, ToneShape{true, 1.0f}, noise);
  EXPECT_FALSE(rewrites.frequencyText.has_value());
  EXPECT_FALSE(rewrites.freqStopText.has_value());
  EXPECT_TRUE(absent.isAbsent());
  const FieldRewrites none = synthesizeWaveform(nullptr, 30000.0f, 50, 1.0f, WaveStyle::sine, {}, noise);
  EXPECT_FALSE(none.frequencyText.has_value());
}

// ---------------------------------------------------------------------------------------
// Whole cycles: frequency * duration is rounded, halves away from zero. The cycles are
// counted from the samples: interpolated crossings give the frequency to a small fraction
// of a hertz, and frequency * duration is the count.

struct CycleCase {
  const char* name;
  float inputHz;
  float durationSec;
  double cycles;
};

void PrintTo(const CycleCase& c, std::ostream* os) { *os << c.name; }

const CycleCase kCycles[] = {
    {"Whole440", 440.0f, 1.0f, 440.0},
    {"Fraction440Point7", 440.7f, 1.0f, 441.0},
    {"HalfCycleRoundsAwayFromZero", 440.5f, 1.0f, 441.0},
    {"HalfSecond", 441.3f, 0.5f, 221.0},  // 220.65 cycles: the tone is 442 Hz
    {"TenthOfASecond", 440.7f, 0.1f, 44.0},
};

class WholeCycleTest : public ::testing::TestWithParam<CycleCase> {};

TEST_P(WholeCycleTest, ToneHoldsAWholeNumberOfCycles) {
  const CycleCase& c = GetParam();
  AudioBuffer buffer = makeBuffer(44100, 2, 1);
  const FieldRewrites rewrites = synthesize(buffer, c.inputHz, 80, c.durationSec, WaveStyle::sine);
  EXPECT_FALSE(rewrites.frequencyText.has_value());

  const std::vector<double> s = channelSamples(buffer);
  EXPECT_EQ(s[0], 0.0);
  const double hz = crossingFrequencyHz(s, 0, s.size(), 44100.0);
  EXPECT_NEAR(hz * c.durationSec, c.cycles, 0.01) << hz << " Hz";
}

INSTANTIATE_TEST_SUITE_P(Cycles, WholeCycleTest, ::testing::ValuesIn(kCycles),
                         [](const auto& info) { return std::string(info.param.name); });

// Whole-cycle rounding near half the rate: where it would reach rate/2 (every sample a
// zero crossing) it takes one cycle fewer, for the frequency and for a sweep's stop.
struct HalfRateCase {
  const char* name;
  float startHz;  // the clamped frequency; for a sweep, the whole-cycle start
  float stopHz;   // 0: no sweep
  float durationSec;
  int rate;
  float expectedHz;  // the frequency, or the sweep's stop
};

void PrintTo(const HalfRateCase& c, std::ostream* os) { *os << c.name; }

const HalfRateCase kHalfRateCases[] = {
    // 22049 * 0.4 = 8819.6 -> 8820 cycles = 22050 Hz; one fewer is 22047.5.
    {"FrequencyAt44100For0_4s", 22049.0f, 0.0f, 0.4f, 44100, 22047.5f},
    // 22049 * 0.2 = 4409.8 -> 4410 = 22050 Hz; one fewer is 22045.
    {"FrequencyAt44100For0_2s", 22049.0f, 0.0f, 0.2f, 44100, 22045.0f},
    // 23999 * 0.5 = 11999.5 -> 12000 = 24000 Hz; one fewer is 23998.
    {"FrequencyAt48000For0_5s", 23999.0f, 0.0f, 0.5f, 48000, 23998.0f},
    {"FrequencyWellBelowIsKept", 440.7f, 0.0f, 0.1f, 44100, 440.0f},
    // Mean (30 + 22049) / 2 * 0.1 = 1103.95 -> 1104 cycles = 11040 Hz, stop 22050; with
    // 1103 cycles the mean is 11030 and the stop 22030.
    {"SweepStopAt44100For0_1s", 30.0f, 22049.0f, 0.1f, 44100, 22030.0f},
    // Mean (440 + 885) / 2 * 0.1 = 66.25 -> 66 cycles = 660 Hz: the stop is 880.
    {"SweepStopWellBelowIsKept", 440.0f, 885.0f, 0.1f, 44100, 880.0f},
};

class HalfRateTest : public ::testing::TestWithParam<HalfRateCase> {};

TEST_P(HalfRateTest, StaysBelowHalfTheRate) {
  const HalfRateCase& c = GetParam();
  const float got = c.stopHz == 0.0f ? wholeCycleFrequency(c.startHz, c.durationSec, c.rate)
                                     : wholeCycleStopFrequency(c.startHz, c.stopHz, c.durationSec, c.rate);
  EXPECT_NEAR(got, c.expectedHz, 0.01f);
  EXPECT_LT(got, static_cast<float>(c.rate) / 2.0f);
}

INSTANTIATE_TEST_SUITE_P(Cycles, HalfRateTest, ::testing::ValuesIn(kHalfRateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Size: Y = duration * rate * bytes per sample * channels in single precision, rounded
// half to even, made even; N = Y / frame size frames are written. The samples start as
// the most negative value, which a sine at 50 % never produces, so what was written and
// what was left shows.

struct SizeCase {
  const char* name;
  int sampleRate;
  int bytesPerSample;
  int channels;
  float durationSec;
  std::uint32_t dataSize;
  std::size_t framesWritten;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

const SizeCase kSizes[] = {
    {"OddSizeMadeEven5513Mono8", 5513, 1, 1, 0.1f, 552, 552},  // 551.3 -> 551 -> 552
    // 4410 bytes would hold 1102.5 frames: the size goes down to the 1102 whole frames.
    {"HalfFrameDropped11025Stereo16", 11025, 2, 2, 0.1f, 4408, 1102},
    {"OddSizeMadeEven5513Stereo16", 5513, 2, 2, 0.1f, 2204, 551},  // 2205.2 -> 2205 -> 2206 -> 2204
    // 0.1f * 11025 is exactly 1102.5 in single precision: half to even gives 1102.
    {"SinglePrecisionHalf11025Mono8", 11025, 1, 1, 0.1f, 1102, 1102},
    {"Stereo8At48000", 48000, 1, 2, 0.1f, 9600, 4800},
    {"OneSecond44100Mono16", 44100, 2, 1, 1.0f, 88200, 44100},
    {"ShortDurationBecomesATenth", 44100, 2, 1, 0.05f, 8820, 4410},
    {"ZeroDurationBecomesATenth", 44100, 2, 1, 0.0f, 8820, 4410},
    {"NegativeDurationBecomesATenth", 44100, 2, 1, -3.0f, 8820, 4410},
    {"LongDurationBecomesTwentySeconds", 44100, 2, 1, 25.0f, 1764000, 882000},
    {"TwentySecondsFillStereo48000", 48000, 2, 2, 20.0f, 3840000, 960000},
};

class SizeRuleTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeRuleTest, SetsDataSizeAndWritesWholeFrames) {
  const SizeCase& c = GetParam();
  AudioBuffer buffer = makeBuffer(c.sampleRate, c.bytesPerSample, c.channels);
  const std::size_t capacity = buffer.capacity();
  // The most negative sample: byte 0 in 8 bits, 0x8000 (bytes 00 80) in 16 bits.
  for (std::size_t i = 0; i < capacity; ++i) {
    buffer.samples()[i] = (c.bytesPerSample == 2 && i % 2 == 1) ? 0x80 : 0x00;
  }
  const int marker = c.bytesPerSample == 1 ? -128 : -32768;

  synthesize(buffer, 441.0f, 50, c.durationSec, WaveStyle::sine);
  EXPECT_EQ(buffer.dataSize(), c.dataSize);

  for (std::size_t f = 0; f < c.framesWritten; ++f) {
    const int left = sampleAt(buffer, f, 0);
    ASSERT_NE(left, marker) << "frame " << f << " not written";
    if (c.channels == 2) {
      ASSERT_EQ(sampleAt(buffer, f, 1), left) << "frame " << f;
    }
  }
  const std::size_t writtenBytes = c.framesWritten * static_cast<std::size_t>(buffer.frameSize());
  for (std::size_t i = writtenBytes; i < capacity; ++i) {
    const std::uint8_t expected = (c.bytesPerSample == 2 && i % 2 == 1) ? 0x80 : 0x00;
    ASSERT_EQ(buffer.samples()[i], expected) << "byte " << i << " was written";
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SizeRuleTest, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Fades over a square of 440 Hz (a whole number of cycles at each frame checked, so no
// frame sits on the edge at pi). t = i / N with N = 44100.

struct FadeCase {
  const char* name;
  int amplitude;
  bool fadeIn;
  bool fadeOut;
  int atStart;      // frame 0
  int atQuarter;    // frame 11025, t = 0.25
  int atMiddle;     // frame 22050, t = 0.5
  int atLastFrame;  // frame 44099
};

void PrintTo(const FadeCase& c, std::ostream* os) { *os << c.name; }

const FadeCase kFades[] = {
    {"None", 100, false, false, 32767, 32767, 32767, 32767},
    // s t: 8191.75, 16383.5 (half to even: 16384), 32766.26.
    {"In", 100, true, false, 0, 8192, 16384, 32766},
    // s (1 - t): 24575.25, 16383.5, 32767 / 44100 = 0.74.
    {"Out", 100, false, true, 32767, 24575, 16384, 1},
    // 4 s (1 - t) t: 24575.25, full at the middle, 2.97 at the end.
    {"Both", 100, true, true, 0, 24575, 32767, 3},
    // At 8 % the square is 2621.36 -> 2621, so the middle is 1310.5: half to even gives
    // 1310, not 1311. 655.25 at the quarter, 2620.94 at the end.
    {"InRoundsHalfToEven", 8, true, false, 0, 655, 1310, 2621},
};

class FadeTest : public ::testing::TestWithParam<FadeCase> {};

TEST_P(FadeTest, EnvelopeFollowsTheFadeMode) {
  const FadeCase& c = GetParam();
  AudioBuffer buffer = makeBuffer(44100, 2, 1);
  ToneShape shape;
  shape.fadeIn = c.fadeIn;
  shape.fadeOut = c.fadeOut;
  synthesize(buffer, 440.0f, c.amplitude, 1.0f, WaveStyle::square, shape);
  ASSERT_EQ(buffer.dataSize(), 88200u);
  EXPECT_EQ(std::abs(sampleAt(buffer, 0)), c.atStart);
  EXPECT_EQ(std::abs(sampleAt(buffer, 11025)), c.atQuarter);
  EXPECT_EQ(std::abs(sampleAt(buffer, 22050)), c.atMiddle);
  EXPECT_EQ(std::abs(sampleAt(buffer, 44099)), c.atLastFrame);
}

INSTANTIATE_TEST_SUITE_P(Fades, FadeTest, ::testing::ValuesIn(kFades),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Sweeps: the frequency moves linearly from the start to the adjusted stop over the tone.

TEST(SynthesizeWaveformTest, Sweep440To880RisesLinearly) {
  AudioBuffer buffer = makeBuffer(44100, 2, 1);
  ToneShape shape;
  shape.sweep = true;
  shape.stopFrequencyHz = 880.0f;
  const FieldRewrites rewrites = synthesize(buffer, 440.0f, 50, 1.0f, WaveStyle::sine, shape);
  EXPECT_FALSE(rewrites.frequencyText.has_value());
  EXPECT_FALSE(rewrites.freqStopText.has_value());

  const std::vector<double> s = channelSamples(buffer);
  ASSERT_EQ(s.size(), 44100u);
  // The mean 660 is whole, so the stop stays 880: tenth k is centred on 440 + 44 (k + 0.5).
  for (std::size_t k = 0; k < 10; ++k) {
    const double expected = 440.0 + 44.0 * (static_cast<double>(k) + 0.5);
    EXPECT_NEAR(crossingFrequencyHz(s, k * 4410, (k + 1) * 4410, 44100.0), expected, 1.0) << "tenth " << k;
  }
}

// 440 to 885 in 0.1 s: the mean 662.5 Hz would be 66.25 cycles, so it becomes 660 Hz
// (66 cycles) and the stop 880. The phase after the last frame is then 65.995 cycles, so
// the data holds 65 upward crossings; the unadjusted stop would reach 66.24 cycles and 66.
TEST(SynthesizeWaveformTest, SweepMeanIsRoundedToWholeCycles) {
  AudioBuffer buffer = makeBuffer(44100, 2, 1);
  ToneShape shape;
  shape.sweep = true;
  shape.stopFrequencyHz = 885.0f;
  const FieldRewrites rewrites = synthesize(buffer, 440.0f, 50, 0.1f, WaveStyle::sine, shape);
  EXPECT_FALSE(rewrites.freqStopText.has_value());  // the field keeps its unadjusted value
  const std::vector<double> s = channelSamples(buffer);
  ASSERT_EQ(s.size(), 4410u);
  EXPECT_EQ(upwardZeroCrossings(s, 0, s.size()), 65);
}

struct SweepStopCase {
  const char* name;
  float stopHz;
  std::string rewrite;
  double meanHz;  // the frequency in the middle of the tone
  double tolerance;
};

void PrintTo(const SweepStopCase& c, std::ostream* os) { *os << c.name; }

// The stop is clamped like the frequency, then the mean rounded to whole cycles:
// (440 + 22049) / 2 = 11244.5 -> 11245; (440 + 20) / 2 = 230.
const SweepStopCase kSweepStops[] = {
    {"AboveHalfRate", 100000.0f, "22049", 11245.0, 15.0},
    {"Below20", 5.0f, "20", 230.0, 2.0},
};

class SweepStopTest : public ::testing::TestWithParam<SweepStopCase> {};

TEST_P(SweepStopTest, StopIsClampedAndTheFieldRewritten) {
  const SweepStopCase& c = GetParam();
  AudioBuffer buffer = makeBuffer(44100, 2, 1);
  ToneShape shape;
  shape.sweep = true;
  shape.stopFrequencyHz = c.stopHz;
  const FieldRewrites rewrites = synthesize(buffer, 440.0f, 50, 1.0f, WaveStyle::sine, shape);
  EXPECT_FALSE(rewrites.frequencyText.has_value());
  EXPECT_EQ(rewrites.freqStopText, c.rewrite);

  const std::vector<double> s = channelSamples(buffer);
  ASSERT_EQ(s.size(), 44100u);
  EXPECT_NEAR(crossingFrequencyHz(s, 22050 - 2100, 22050 + 2100, 44100.0), c.meanHz, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(SweepStops, SweepStopTest, ::testing::ValuesIn(kSweepStops),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Noise styles against the formulas, drawing the same integers from a reseeded generator.
// noise: A ((R + 1) / 2^30 - 1). guidedNoise: g <- g + (R / 2^30 - 1) + (sin p - g) / 2,
// the sample (A / 2) g, which at amplitude 100 leaves the sample range and is stored
// clamped. The reference runs in double precision; the program's single-precision phase
// drifts by up to about 1e-3 rad over the 4410 frames, which moves g by as much, so the
// 16-bit guidedNoise tolerance is (32767 / 2) * 1e-3 plus rounding.

struct NoiseCase {
  const char* name;
  WaveStyle style;
  int bytesPerSample;
  double tolerance;
};

void PrintTo(const NoiseCase& c, std::ostream* os) { *os << c.name; }

const NoiseCase kNoises[] = {
    {"Noise8Bit", WaveStyle::noise, 1, 1.0},
    {"Noise16Bit", WaveStyle::noise, 2, 1.0},
    {"GuidedNoise8Bit", WaveStyle::guidedNoise, 1, 1.0},
    {"GuidedNoise16Bit", WaveStyle::guidedNoise, 2, 20.0},
};

class NoiseTest : public ::testing::TestWithParam<NoiseCase> {};

TEST_P(NoiseTest, FollowsTheFormulaWithinTheSampleRange) {
  const NoiseCase& c = GetParam();
  AudioBuffer buffer = makeBuffer(44100, c.bytesPerSample, 1);
  synthesize(buffer, 440.0f, 100, 0.1f, c.style);
  const std::vector<double> s = channelSamples(buffer);
  ASSERT_EQ(s.size(), 4410u);

  const double full = c.bytesPerSample == 1 ? 127.0 : 32767.0;
  const double lowest = -full - 1.0;
  const double twoPow30 = 1073741824.0;
  NoiseGenerator reference(kNoiseSeed);
  double g = 0.0;
  int beyondRange = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double r = reference.next();
    double expected = 0.0;
    if (c.style == WaveStyle::noise) {
      expected = full * ((r + 1.0) / twoPow30 - 1.0);
    } else {
      const double p = std::fmod(2.0 * M_PI * 440.0 * static_cast<double>(i) / 44100.0, 2.0 * M_PI);
      g = g + (r / twoPow30 - 1.0) + 0.5 * (std::sin(p) - g);
      expected = full / 2.0 * g;
    }
    expected = std::nearbyint(expected);
    if (expected > full || expected < lowest) ++beyondRange;
    expected = std::clamp(expected, lowest, full);
    ASSERT_GE(s[i], lowest);
    ASSERT_LE(s[i], full);
    ASSERT_NEAR(s[i], expected, c.tolerance) << "frame " << i;
  }
  if (c.style == WaveStyle::guidedNoise) {
    EXPECT_GT(beyondRange, 0) << "the clamp was never needed";
  }
}

INSTANTIATE_TEST_SUITE_P(Noises, NoiseTest, ::testing::ValuesIn(kNoises),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wobble
