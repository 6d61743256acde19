// The loudness meter against ITU-R BS.1770 itself: its pre-filter at 48000/s is the
// standard's, its response at every rate follows the standard's curve, the standard's
// test tones (as EBU Tech 3341 uses them) read what they should in every layout, and the
// 400 ms window finds the loudest part of a sound wherever it lies.

#include "synth/loudness_meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "audio/pcm16.h"
#include "audio/pcm8.h"

namespace wobble {
namespace {

constexpr double kPi = 3.141592653589793;

// ITU-R BS.1770's pre-filter at 48 kHz, as its tables 1 and 2 print it.
constexpr BiquadCoefficients kTableShelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
                                         0.73248077421585};
constexpr BiquadCoefficients kTableHighPass{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};

// The standard's curve: the gain of its two stages at `hz`, in dB.
double standardCurveDb(double hz) {
  const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * hz / 48000.0);
  double gain = 1.0;
  for (const BiquadCoefficients& c : {kTableShelf, kTableHighPass}) {
    gain *= std::abs((c.b0 + c.b1 * z1 + c.b2 * z1 * z1) / (1.0 + c.a1 * z1 + c.a2 * z1 * z1));
  }
  return 20.0 * std::log10(gain);
}

TEST(KWeightingTest, At48000TheFilterIsTheStandardsOwn) {
  const std::array<BiquadCoefficients, 2> k = kWeightingFilter(48000.0);
  const BiquadCoefficients expected[] = {kTableShelf, kTableHighPass};
  for (std::size_t stage = 0; stage < 2; ++stage) {
    SCOPED_TRACE("stage " + std::to_string(stage + 1));
    EXPECT_NEAR(k[stage].b0, expected[stage].b0, 1e-12);
    EXPECT_NEAR(k[stage].b1, expected[stage].b1, 1e-12);
    EXPECT_NEAR(k[stage].b2, expected[stage].b2, 1e-12);
    EXPECT_NEAR(k[stage].a1, expected[stage].a1, 1e-12);
    EXPECT_NEAR(k[stage].a2, expected[stage].a2, 1e-12);
  }
}

// A sine on the left and the cosine of the same frequency on the right: their squares sum
// to the square of the amplitude at every sample, before and after the filter, so every
// window of the steady part reads the same and the reading is the filter's gain:
// -0.691 + 20 log10(amplitude * gain). A fade in over `fadeSeconds` (half a cosine) keeps
// the filter's ringing at a sudden start out of the loudest window.
std::vector<double> quadraturePair(double hz, double amplitude, double seconds, double rate, double fadeSeconds = 0.0) {
  const auto frames = static_cast<std::size_t>(seconds * rate);
  std::vector<double> samples(2 * frames);
  for (std::size_t f = 0; f < frames; ++f) {
    const double t = static_cast<double>(f) / rate;
    const double level = t < fadeSeconds ? amplitude * (1.0 - std::cos(kPi * t / fadeSeconds)) / 2.0 : amplitude;
    samples[2 * f] = level * std::sin(2.0 * kPi * hz * t);
    samples[2 * f + 1] = level * std::cos(2.0 * kPi * hz * t);
  }
  return samples;
}

struct CurveCase {
  int rate;
  double toleranceDb;  // how far the design may stray from the standard's curve at this rate
};

void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.rate; }

class KWeightingCurveTest : public ::testing::TestWithParam<CurveCase> {};

// At 5512.5/s the curve stays within 0.13 dB of the standard's; a bilinear transform of the
// 48 kHz filter would stray by 0.4 dB at 1 kHz and 0.5 dB at 2 kHz.
TEST_P(KWeightingCurveTest, FollowsTheStandardsCurveUpToHalfTheRate) {
  const CurveCase& c = GetParam();
  for (const double hz : {25.0, 50.0, 100.0, 500.0, 1000.0, 1500.0, 2000.0, 2500.0, 4000.0, 8000.0, 15000.0, 20000.0}) {
    if (hz > 0.46 * c.rate) continue;
    SCOPED_TRACE(std::to_string(hz) + " Hz");
    const std::vector<double> pair = quadraturePair(hz, 0.5, 2.0, c.rate, 0.5);
    const double measuredDb = maxMomentaryLoudness(pair, 2, c.rate) + 0.691 - 20.0 * std::log10(0.5);
    EXPECT_NEAR(measuredDb, standardCurveDb(hz), c.toleranceDb);
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, KWeightingCurveTest,
                         ::testing::Values(CurveCase{48000, 0.01}, CurveCase{44100, 0.01}, CurveCase{22050, 0.02},
                                           CurveCase{11025, 0.05}, CurveCase{5513, 0.14}),
                         [](const auto& info) { return std::to_string(info.param.rate); });

// ---------------------------------------------------------------------------------------
// Test tones in a buffer, as sounds are metered.

// A Composite-sized buffer holding `seconds` of a 1 kHz sine whose peak is `dbfs` in every
// channel, in the format's sample width.
AudioBuffer sineBuffer(const OutputFormat& f, double dbfs, double seconds) {
  AudioBuffer single = allocateSingleBuffer(20.0f, f.channels, f.bytesPerSample, f.sampleRate);
  AudioBuffer buffer = allocateCompositeBuffer(single);
  const auto frames = static_cast<std::size_t>(seconds * f.sampleRate);
  buffer.setDataSize(static_cast<std::uint32_t>(frames * static_cast<std::size_t>(f.frameSize())));
  const double fullScale = f.bytesPerSample == 1 ? 128.0 : 32768.0;
  const double amplitude = fullScale * std::pow(10.0, dbfs / 20.0);
  std::uint8_t* p = buffer.samples();
  for (std::size_t frame = 0; frame < frames; ++frame) {
    const auto level = static_cast<int>(
        std::lround(amplitude * std::sin(2.0 * kPi * 1000.0 * static_cast<double>(frame) / f.sampleRate)));
    for (int ch = 0; ch < f.channels; ++ch) {
      if (f.bytesPerSample == 1) {
        *p++ = static_cast<std::uint8_t>(level + kPcm8Silence);
      } else {
        storePcm16(p, level);
        p += 2;
      }
    }
  }
  return buffer;
}

struct ToneCase {
  const char* name;
  OutputFormat format;
  double dbfs;
  double lufs;  // what the standard says the tone reads
};

void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const ToneCase kTones[] = {
    // EBU Tech 3341's first and second cases: a stereo 1 kHz sine at -23 and -33 dBFS reads
    // -23.0 and -33.0 LUFS.
    {"StereoAt48000", {2, 2, 48000}, -23.0, -23.0},
    {"QuieterStereoAt48000", {2, 2, 48000}, -33.0, -33.0},
    {"StereoAt44100", {2, 2, 44100}, -23.0, -23.0},
    // One channel carries half the power of two.
    {"MonoAt44100", {1, 2, 44100}, -23.0, -26.0},
    {"MonoAt5513", {1, 2, 5513}, -23.0, -26.0},
    {"StereoAt11025", {2, 2, 11025}, -23.0, -23.0},
    // 8 bits: a louder tone, so its rounding to 256 levels stays 40 dB down.
    {"Stereo8At22050", {2, 1, 22050}, -6.0, -6.0},
    {"Mono8At5513", {1, 1, 5513}, -6.0, -9.0},
};
// clang-format on

class LoudnessToneTest : public ::testing::TestWithParam<ToneCase> {};

// EBU Tech 3341 allows a meter 0.1 LU.
TEST_P(LoudnessToneTest, ReadsWhatTheStandardSays) {
  const ToneCase& c = GetParam();
  EXPECT_NEAR(maxMomentaryLoudness(sineBuffer(c.format, c.dbfs, 3.0), c.format), c.lufs, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Tones, LoudnessToneTest, ::testing::ValuesIn(kTones),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// The window: 400 ms, moved a frame at a time; a sound shorter than that is one window.

constexpr double kRate = 48000.0;

// `seconds` of silence with a stretch of a quadrature pair at -20 dBFS from `from` for
// `length` seconds.
std::vector<double> burstIn(double seconds, double from, double length) {
  std::vector<double> samples(2 * static_cast<std::size_t>(seconds * kRate), 0.0);
  const std::vector<double> burst = quadraturePair(1000.0, 0.1, length, kRate);
  const auto at = 2 * static_cast<std::size_t>(from * kRate);
  std::copy(burst.begin(), burst.end(), samples.begin() + static_cast<std::ptrdiff_t>(at));
  return samples;
}

// A 1 kHz pair at -20 dBFS reads -20 LUFS when it fills a window.
TEST(MomentaryWindowTest, FindsTheLoudestWindowWhereverTheSoundStarts) {
  // 0.4 s of tone starting 0.137 s in: a window a frame apart covers it exactly (one
  // stepped every 100 ms would hold at most 0.363 s of it, 0.42 LU less).
  EXPECT_NEAR(maxMomentaryLoudness(burstIn(2.0, 0.137, 0.4), 2, kRate), -20.0, 0.02);
  // 0.2 s of tone is half a window: 3 LU less, wherever it lies.
  EXPECT_NEAR(maxMomentaryLoudness(burstIn(2.0, 0.0, 0.2), 2, kRate), -23.01, 0.02);
  EXPECT_NEAR(maxMomentaryLoudness(burstIn(2.0, 1.651, 0.2), 2, kRate), -23.01, 0.02);
  // A longer steady tone reads as one window of it.
  EXPECT_NEAR(maxMomentaryLoudness(burstIn(2.0, 0.5, 1.5), 2, kRate), -20.0, 0.02);
}

TEST(MomentaryWindowTest, ASoundShorterThanAWindowIsAWindowOfItsOwn) {
  // 0.2 s of tone alone, and with 0.1 s of silence after it: a third of it silent.
  EXPECT_NEAR(maxMomentaryLoudness(burstIn(0.2, 0.0, 0.2), 2, kRate), -20.0, 0.02);
  EXPECT_NEAR(maxMomentaryLoudness(burstIn(0.3, 0.0, 0.2), 2, kRate), -20.0 + 10.0 * std::log10(2.0 / 3.0), 0.02);
  // Exactly a window long.
  EXPECT_NEAR(maxMomentaryLoudness(burstIn(0.4, 0.0, 0.4), 2, kRate), -20.0, 0.02);
}

TEST(MomentaryWindowTest, SilenceAndNothingHaveNoLoudness) {
  constexpr double kNone = -std::numeric_limits<double>::infinity();
  EXPECT_EQ(maxMomentaryLoudness(std::vector<double>(4800, 0.0), 1, kRate), kNone);
  EXPECT_EQ(maxMomentaryLoudness(std::vector<double>(), 2, kRate), kNone);
  const OutputFormat eightBit{2, 1, 11025};
  EXPECT_EQ(maxMomentaryLoudness(sineBuffer(eightBit, -60.0, 1.0), eightBit), kNone);  // rounds to silence
  EXPECT_EQ(maxMomentaryLoudness(AudioBuffer(), eightBit), kNone);
}

}  // namespace
}  // namespace wobble
