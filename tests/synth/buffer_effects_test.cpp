// The effects on a buffer's sound, measured from the samples: filter gains against the
// textbook response, the echo's delay and ratio by correlation and its length, the levels
// a crush leaves, the exact peak of a normalize, the level and the ceiling of a loudness
// and the frames a trim keeps. Every layout:
// 8 and 16 bits, mono and stereo, at 5512.5/s (5513 in the file) and 48000/s.

#include "synth/buffer_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "audio/pcm16.h"
#include "audio/pcm8.h"
#include "support/tone_analysis.h"
#include "synth/loudness_meter.h"

namespace wobble {
namespace {

constexpr double kPi = 3.141592653589793;

const OutputFormat kLayouts[] = {
    {1, 1, 5513}, {2, 1, 5513}, {1, 2, 5513}, {2, 2, 5513}, {1, 1, 48000}, {2, 1, 48000}, {1, 2, 48000}, {2, 2, 48000},
};

std::string layoutName(const OutputFormat& f) {
  return std::string(f.channels == 1 ? "Mono" : "Stereo") + (f.bytesPerSample == 1 ? "8" : "16") + "At" +
         std::to_string(f.sampleRate);
}

int fullScale(const OutputFormat& f) { return f.bytesPerSample == 1 ? 127 : 32767; }

// An empty Composite buffer of the format, every sample silent, as the program's clear
// leaves one.
AudioBuffer emptyComposite(const OutputFormat& f) {
  AudioBuffer single = allocateSingleBuffer(20.0f, f.channels, f.bytesPerSample, f.sampleRate);
  single.setDataSize(0);
  AudioBuffer buffer = allocateCompositeBuffer(single);
  silenceSamples(buffer, f.bytesPerSample, 0, buffer.capacity());
  buffer.setDataSize(0);
  return buffer;
}

// Levels are signed around silence: an 8-bit sample is stored as level + 128. Stereo
// lists are interleaved left, right.
void storeLevel(std::uint8_t* p, const OutputFormat& f, int level) {
  if (f.bytesPerSample == 1) {
    *p = static_cast<std::uint8_t>(level + kPcm8Silence);
  } else {
    storePcm16(p, level);
  }
}

int loadLevel(const std::uint8_t* p, const OutputFormat& f) {
  return f.bytesPerSample == 1 ? static_cast<int>(*p) - kPcm8Silence : loadPcm16(p);
}

AudioBuffer compositeHolding(const OutputFormat& f, const std::vector<int>& levels) {
  AudioBuffer buffer = emptyComposite(f);
  buffer.setDataSize(static_cast<std::uint32_t>(levels.size()) * static_cast<std::uint32_t>(f.bytesPerSample));
  std::uint8_t* samples = buffer.samples();
  for (std::size_t i = 0; i < levels.size(); ++i) storeLevel(samples + i * f.bytesPerSample, f, levels[i]);
  return buffer;
}

// The levels from the first sample up to `bytes` (the data size when not given).
std::vector<int> levelsOf(const AudioBuffer& buffer, const OutputFormat& f, std::size_t bytes = SIZE_MAX) {
  const std::size_t end = std::min<std::size_t>(bytes, buffer.dataSize());
  std::vector<int> levels;
  for (std::size_t at = 0; at < end; at += f.bytesPerSample) levels.push_back(loadLevel(buffer.samples() + at, f));
  return levels;
}

std::size_t framesOf(const AudioBuffer& buffer, const OutputFormat& f) {
  return buffer.dataSize() / static_cast<std::size_t>(f.frameSize());
}

// ---------------------------------------------------------------------------------------
// Low- and high-pass: the gain of a steady sine against the textbook response.

struct FilterCase {
  const char* name;
  FilterResponse response;
  double cutoffHz;
  double q;
  double leftHz;     // the sine in the left (or only) channel
  double rightHz;    // a sine of another frequency in the right channel
  double amplitude;  // of full scale: low enough that a resonance stays unclipped
  double statedDb;   // what the gain at the cutoff is said to be, or NAN
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

// The cookbook's filters are the analog prototypes H(s) = 1 / (s^2 + s/Q + 1) (low-pass)
// and s^2 / (s^2 + s/Q + 1) (high-pass) through the bilinear transform, prewarped so the
// cutoff stays where it is: a frequency f answers as the prototype does at
// Omega = tan(pi f / Fs) / tan(pi f0 / Fs).
double textbookGainDb(FilterResponse response, double cutoffHz, double q, double hz, double rate) {
  const double omega = std::tan(kPi * hz / rate) / std::tan(kPi * cutoffHz / rate);
  const double denominator = std::hypot(1.0 - omega * omega, omega / q);
  const double numerator = response == FilterResponse::LowPass ? 1.0 : omega * omega;
  return 20.0 * std::log10(numerator / denominator);
}

// The amplitude of the `hz` component of one channel over [from, to) seconds.
double amplitudeAt(const AudioBuffer& buffer, int channel, double hz, double from, double to, double rate) {
  const std::vector<double> samples = test::channelSamples(buffer, channel);
  const auto begin = static_cast<std::size_t>(from * rate);
  const auto end = std::min(samples.size(), static_cast<std::size_t>(to * rate));
  return 2.0 * std::sqrt(test::goertzelPower(samples, begin, end, hz, rate));
}

// clang-format off
const FilterCase kFilterCases[] = {
    // The right channel's sine, at half the cutoff, lies in the pass band.
    {"LowPassAtCutoff", FilterResponse::LowPass, 500, 0.707, 500, 250, 0.5, -3.0},
    {"LowPassOctaveAbove", FilterResponse::LowPass, 500, 0.707, 1000, 2000, 0.5, NAN},
    {"HighPassAtCutoff", FilterResponse::HighPass, 500, 0.707, 500, 1000, 0.5, -3.0},
    {"HighPassOctaveBelow", FilterResponse::HighPass, 500, 0.707, 250, 125, 0.5, NAN},
    // At resonance the gain is Q: 20 log10(5) = 13.98 dB, 20 log10(4) = 12.04 dB.
    {"LowPassResonance", FilterResponse::LowPass, 500, 5.0, 500, 1000, 0.15, 13.98},
    {"HighPassResonance", FilterResponse::HighPass, 1000, 4.0, 1000, 500, 0.15, 12.04},
};
// clang-format on

class FilterTest : public ::testing::TestWithParam<std::tuple<OutputFormat, FilterCase>> {};

TEST_P(FilterTest, GainOfASineFollowsTheTextbookResponse) {
  const auto& [f, c] = GetParam();
  const double rate = f.sampleRate;
  const auto frames = static_cast<std::size_t>(0.5 * rate);
  const double peak = c.amplitude * fullScale(f);
  std::vector<int> levels;
  for (std::size_t n = 0; n < frames; ++n) {
    levels.push_back(static_cast<int>(std::lround(peak * std::sin(2.0 * kPi * c.leftHz * n / rate))));
    if (f.channels == 2)
      levels.push_back(static_cast<int>(std::lround(peak * std::sin(2.0 * kPi * c.rightHz * n / rate))));
  }
  AudioBuffer buffer = compositeHolding(f, levels);
  const AudioBuffer input = compositeHolding(f, levels);

  const EffectResult result = filterSound(buffer, f, c.response, c.cutoffHz, c.q);
  EXPECT_TRUE(result.changed);
  EXPECT_FALSE(result.filled);
  ASSERT_EQ(framesOf(buffer, f), frames);

  // Measured after the filter has settled (its ringing lasts a few milliseconds); 8-bit
  // samples carry a coarser rounding.
  const double tolerance = f.bytesPerSample == 1 ? 0.4 : 0.15;
  for (int channel = 0; channel < f.channels; ++channel) {
    const double hz = channel == 0 ? c.leftHz : c.rightHz;
    SCOPED_TRACE(::testing::Message() << "channel " << channel << " at " << hz << " Hz");
    const double gainDb = 20.0 * std::log10(amplitudeAt(buffer, channel, hz, 0.2, 0.5, rate) /
                                            amplitudeAt(input, channel, hz, 0.2, 0.5, rate));
    EXPECT_NEAR(gainDb, textbookGainDb(c.response, c.cutoffHz, c.q, hz, rate), tolerance);
    if (channel == 0 && !std::isnan(c.statedDb)) {
      EXPECT_NEAR(gainDb, c.statedDb, 0.5);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, FilterTest,
                         ::testing::Combine(::testing::ValuesIn(kLayouts), ::testing::ValuesIn(kFilterCases)),
                         [](const auto& info) {
                           return std::string(std::get<1>(info.param).name) + layoutName(std::get<0>(info.param));
                         });

// ---------------------------------------------------------------------------------------
// Echo: delay and ratio by correlation, the grown length, the stop at the buffer's room.

class EchoTest : public ::testing::TestWithParam<OutputFormat> {};

// A burst of 0.05 s of noise per channel, different in each, whose largest level is
// exactly `peak`.
std::vector<int> noiseBurst(const OutputFormat& f, int peak, std::size_t frames) {
  std::vector<int> levels(frames * static_cast<std::size_t>(f.channels));
  std::uint32_t state = 12345;
  for (int& level : levels) {
    state = state * 1664525u + 1013904223u;
    level = static_cast<int>((state >> 8) % static_cast<std::uint32_t>(2 * peak - 1)) - (peak - 1);
  }
  levels[3] = peak;
  if (f.channels == 2) levels[6] = -peak;
  return levels;
}

// sum of y[n + lag] x[n] over one channel.
double correlation(const std::vector<double>& y, const std::vector<double>& x, std::size_t lag) {
  double sum = 0.0;
  for (std::size_t n = 0; n < x.size() && n + lag < y.size(); ++n) sum += y[n + lag] * x[n];
  return sum;
}

TEST_P(EchoTest, RepeatsAtTheDelayWithTheRatioAndGrowsByTheAudibleRepeats) {
  const OutputFormat& f = GetParam();
  const std::size_t burstFrames = static_cast<std::size_t>(f.sampleRate) / 20;
  // Peaks 20000 and 100: 20000 * 0.4^10 = 2.1 and 20000 * 0.4^11 = 0.84, so ten repeats of
  // a step or more; 100 * 0.4^5 = 1.02 and 100 * 0.4^6 = 0.41, so five.
  const bool eightBit = f.bytesPerSample == 1;
  const int peak = eightBit ? 100 : 20000;
  const std::size_t repeats = eightBit ? 5 : 10;
  // 0.25 s: 1378.25 frames at 5513/s (1378), 12000 at 48000/s.
  const std::size_t delayFrames = f.sampleRate == 5513 ? 1378 : 12000;
  AudioBuffer buffer = compositeHolding(f, noiseBurst(f, peak, burstFrames));
  const AudioBuffer input = compositeHolding(f, noiseBurst(f, peak, burstFrames));

  const EffectResult result = echoSound(buffer, f, 0.25, 0.4);
  EXPECT_TRUE(result.changed);
  EXPECT_FALSE(result.filled);
  ASSERT_EQ(framesOf(buffer, f), burstFrames + repeats * delayFrames);

  for (int channel = 0; channel < f.channels; ++channel) {
    SCOPED_TRACE(::testing::Message() << "channel " << channel);
    const std::vector<double> x = test::channelSamples(input, channel);
    const std::vector<double> y = test::channelSamples(buffer, channel);
    // The strongest likeness after the sound itself lies one delay later.
    std::size_t bestLag = 1;
    for (std::size_t lag = 1; lag < 2 * delayFrames; ++lag) {
      if (correlation(y, x, lag) > correlation(y, x, bestLag)) bestLag = lag;
    }
    EXPECT_EQ(bestLag, delayFrames);
    const double energy = correlation(x, x, 0);
    EXPECT_NEAR(correlation(y, x, 0) / energy, 1.0, 1e-9);  // the sound stays as it was
    EXPECT_NEAR(correlation(y, x, delayFrames) / energy, 0.4, 0.01);
    EXPECT_NEAR(correlation(y, x, 2 * delayFrames) / energy, 0.16, 0.01);
    // The last repeat kept is the tenth (fifth): 0.4^10 = 1.05e-4, 0.4^5 = 0.0102.
    const double last = std::pow(0.4, static_cast<double>(repeats));
    EXPECT_NEAR(correlation(y, x, repeats * delayFrames) / energy, last, eightBit ? 0.005 : 2e-5);
  }
}

// A second at full scale repeated every second at 0.9 of the one before needs 98 repeats in
// 16 bits (32767 * 0.9^98 = 1.05) and 45 in 8 (127 * 0.9^45 = 1.10): the sound stops at the
// room a lengthening operation has, capacity - 2 bytes in whole frames, which is 20 s less
// two frames for 8-bit mono and less one frame otherwise.
TEST_P(EchoTest, StopsWhereTheBufferIsFull) {
  const OutputFormat& f = GetParam();
  const std::size_t second = static_cast<std::size_t>(f.sampleRate);
  AudioBuffer buffer = compositeHolding(f, noiseBurst(f, fullScale(f), second));
  const EffectResult result = echoSound(buffer, f, 1.0, 0.9);
  EXPECT_TRUE(result.changed);
  EXPECT_TRUE(result.filled);
  const std::size_t room = 20 * second - (f.channels == 1 && f.bytesPerSample == 1 ? 2 : 1);
  EXPECT_EQ(framesOf(buffer, f), room);
  // The repeats reach the end: the last second holds sound.
  const std::vector<double> left = test::channelSamples(buffer, 0);
  EXPECT_GT(test::rms(left, room - second, room), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, EchoTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return layoutName(info.param); });

// ---------------------------------------------------------------------------------------
// Bit crush: the levels left over a sample's whole range.

class CrushLevelsTest : public ::testing::TestWithParam<std::tuple<OutputFormat, int>> {};

// A ramp through every level of the sample width, in both channels (down in the right), so
// every level a crush can give is reached: 2^bits of them, symmetric about silence at the
// odd multiples of half a step, the top one half a step under 2^(sampleBits-1), and the
// ramp's own silence kept.
TEST_P(CrushLevelsTest, LeavesTwoToTheBitsLevelsSymmetricAboutSilence) {
  const auto& [f, bits] = GetParam();
  const int lowest = f.bytesPerSample == 1 ? -128 : -32768;
  const int count = f.bytesPerSample == 1 ? 256 : 65536;
  std::vector<int> levels;
  for (int i = 0; i < count; ++i) {
    levels.push_back(lowest + i);
    if (f.channels == 2) levels.push_back(lowest + count - 1 - i);
  }
  AudioBuffer buffer = compositeHolding(f, levels);
  const EffectResult result = crushSound(buffer, f, bits, 1);
  const int sampleBits = 8 * f.bytesPerSample;
  if (bits >= sampleBits) {
    EXPECT_FALSE(result.changed);  // 8 bits or more of an 8-bit sample keep it as it is
    EXPECT_EQ(levelsOf(buffer, f), levels);
    return;
  }
  EXPECT_TRUE(result.changed);
  const int halfStep = 1 << (sampleBits - bits - 1);
  const int top = -lowest - halfStep;
  for (int channel = 0; channel < f.channels; ++channel) {
    std::set<int> sounding;
    const std::vector<double> crushed = test::channelSamples(buffer, channel);
    for (std::size_t i = 0; i < crushed.size(); ++i) {
      const int in = levels[i * static_cast<std::size_t>(f.channels) + static_cast<std::size_t>(channel)];
      const int out = static_cast<int>(crushed[i]);
      if (in == 0) {
        EXPECT_EQ(out, 0) << "silence stays silence";
      } else {
        sounding.insert(out);
      }
    }
    EXPECT_EQ(sounding.size(), std::size_t{1} << bits) << "channel " << channel;
    EXPECT_EQ(*sounding.begin(), -top);
    EXPECT_EQ(*sounding.rbegin(), top);
    for (const int level : sounding) {
      EXPECT_EQ(std::abs(level) % (2 * halfStep), halfStep) << level;  // an odd multiple of half a step
      EXPECT_EQ(sounding.count(-level), 1u) << level;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, CrushLevelsTest,
                         ::testing::Combine(::testing::ValuesIn(kLayouts), ::testing::Values(1, 2, 4, 7, 8, 15)),
                         [](const auto& info) {
                           return layoutName(std::get<0>(info.param)) + "Bits" +
                                  std::to_string(std::get<1>(info.param));
                         });

// A full-scale sine crushed to any depth keeps both its halves and no offset: a crush whose
// levels lean to one side (0 and -x at 1 bit) leaves a third of full scale of DC.
class CrushedSineTest : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(CrushedSineTest, KeepsBothHalvesAndNoOffset) {
  const auto& [bytesPerSample, bits] = GetParam();
  const OutputFormat f{1, bytesPerSample, 44100};
  const int full = fullScale(f);
  // 997 Hz over a second: no whole number of cycles in a period of samples, so every phase
  // of the wave is sampled and the quantizer's boundaries are met from both sides.
  std::vector<int> sine;
  for (int n = 0; n < 44100; ++n) {
    sine.push_back(static_cast<int>(std::lround(full * std::sin(2.0 * kPi * 997.0 * n / 44100.0 + 0.3))));
  }
  AudioBuffer buffer = compositeHolding(f, sine);
  crushSound(buffer, f, bits, 1);
  const std::vector<double> s = test::channelSamples(buffer);
  double sum = 0.0;
  for (double v : s) sum += v;
  const double dc = sum / static_cast<double>(s.size());
  const auto [low, high] = std::minmax_element(s.begin(), s.end());
  EXPECT_LT(std::abs(dc), 0.005 * full) << "DC " << dc;
  EXPECT_GT(*high, 0.0);
  EXPECT_EQ(*low, -*high);
  EXPECT_LE(*high, full);
  if (bits == 1) {
    // Two levels, a half-scale square: +x and -x (silence, where the sine's sample is 0,
    // stays).
    std::set<double> levels;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (sine[i] != 0) levels.insert(s[i]);
    }
    EXPECT_EQ(levels, (std::set<double>{-(full + 1) / 2.0, (full + 1) / 2.0}));
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, CrushedSineTest, ::testing::Combine(::testing::Values(1, 2), ::testing::Range(1, 16)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) == 1 ? "Eight" : "Sixteen") + "BitSampleTo" +
                                  std::to_string(std::get<1>(info.param)) + "Bits";
                         });

// ---------------------------------------------------------------------------------------
// Loudness: the meter reads the target afterwards, or the largest sample sits on -1 dBFS.

// `seconds` of sound with `toneSeconds` of tone at the start, `percent` of full scale: 440
// Hz on the left (or only) channel, 660 Hz on the right.
AudioBuffer toneThenSilence(const OutputFormat& f, double percent, double toneSeconds, double seconds) {
  const auto frames = static_cast<std::size_t>(seconds * f.sampleRate);
  const auto toneFrames = static_cast<std::size_t>(toneSeconds * f.sampleRate);
  std::vector<int> levels;
  for (std::size_t frame = 0; frame < frames; ++frame) {
    for (int ch = 0; ch < f.channels; ++ch) {
      const double hz = ch == 0 ? 440.0 : 660.0;
      const double level = frame < toneFrames ? percent / 100.0 * fullScale(f) *
                                                    std::sin(2.0 * kPi * hz * static_cast<double>(frame) / f.sampleRate)
                                              : 0.0;
      levels.push_back(static_cast<int>(std::lround(level)));
    }
  }
  return compositeHolding(f, levels);
}

int peakOf(const AudioBuffer& buffer, const OutputFormat& f) {
  int peak = 0;
  for (int level : levelsOf(buffer, f)) peak = std::max(peak, std::abs(level));
  return peak;
}

class LoudnessTest : public ::testing::TestWithParam<OutputFormat> {};

// A second of tone at 10 % made louder and at 60 % made softer: the meter then reads the
// target.
TEST_P(LoudnessTest, ScalesTheSoundToTheTarget) {
  const OutputFormat& f = GetParam();
  for (const auto& [percent, target] : {std::pair{10.0, -16.0}, std::pair{60.0, -20.0}}) {
    SCOPED_TRACE(std::to_string(percent) + " % to " + std::to_string(target));
    AudioBuffer buffer = toneThenSilence(f, percent, 1.0, 1.0);
    const std::vector<int> before = levelsOf(buffer, f);
    const EffectResult result = loudnessSound(buffer, f, target);
    EXPECT_TRUE(result.changed);
    EXPECT_FALSE(result.stoppedAtLufs);
    // 8 bits: at -20 LUFS a stereo tone spans 9 steps each way, and the rounding of every
    // sample to a step moves the reading by up to 0.1 LU.
    EXPECT_NEAR(maxMomentaryLoudness(buffer, f), target, f.bytesPerSample == 1 ? 0.1 : 0.01);
    // Every sample scaled alike, both channels: by the factor the largest one shows, within
    // a step for the two roundings.
    const std::vector<int> after = levelsOf(buffer, f);
    const auto largest = static_cast<std::size_t>(
        std::max_element(before.begin(), before.end(), [](int a, int b) { return std::abs(a) < std::abs(b); }) -
        before.begin());
    const double scale = static_cast<double>(after[largest]) / before[largest];
    for (std::size_t i = 0; i < after.size(); ++i) ASSERT_NEAR(after[i], before[i] * scale, 1.0) << "sample " << i;
  }
}

// 20 ms of tone at 50 % in a second: far quieter than -6 LUFS, and its peak meets the
// ceiling long before. The largest sample lands on -1 dBFS (29203 of 32767, 113 of 127)
// and the result says how loud the sound got, as the meter reads it.
TEST_P(LoudnessTest, StopsWhereTheLargestSampleReachesMinusOneDbfs) {
  const OutputFormat& f = GetParam();
  AudioBuffer buffer = toneThenSilence(f, 50.0, 0.02, 1.0);
  const EffectResult result = loudnessSound(buffer, f, -6.0);
  EXPECT_TRUE(result.changed);
  EXPECT_EQ(peakOf(buffer, f), f.bytesPerSample == 1 ? 113 : 29203);
  ASSERT_TRUE(result.stoppedAtLufs);
  EXPECT_LT(*result.stoppedAtLufs, -6.0);
  EXPECT_NEAR(*result.stoppedAtLufs, maxMomentaryLoudness(buffer, f), f.bytesPerSample == 1 ? 0.1 : 0.01);
  // Asked again, it has nowhere to go: nothing changes, and it says so again.
  const std::vector<int> levels = levelsOf(buffer, f);
  const EffectResult again = loudnessSound(buffer, f, -6.0);
  EXPECT_FALSE(again.changed);
  EXPECT_TRUE(again.stoppedAtLufs);
  EXPECT_EQ(levelsOf(buffer, f), levels);
}

INSTANTIATE_TEST_SUITE_P(Layouts, LoudnessTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return layoutName(info.param); });

// ---------------------------------------------------------------------------------------
// Worked levels of crush, normalize and trim: the levels a crush keeps and holds, the exact
// peak of a normalize with every level scaled alike, the frames a trim keeps.

using EffectRun = EffectResult (*)(AudioBuffer&, const OutputFormat&);

struct WorkedCase {
  const char* name;
  int channels;
  int bytesPerSample;
  EffectRun effect;
  std::vector<int> levels;
  std::vector<int> expected;
};

void PrintTo(const WorkedCase& c, std::ostream* os) { *os << c.name; }

template <int kBits, int kHold>
EffectResult crush(AudioBuffer& b, const OutputFormat& f) {
  return crushSound(b, f, kBits, kHold);
}

template <int kPercent>
EffectResult normalize(AudioBuffer& b, const OutputFormat& f) {
  return normalizeSound(b, f, kPercent);
}

// clang-format off
const WorkedCase kWorkedCases[] = {
    // 4 bits of 16: steps of 4096, levels at the odd multiples of 2048, up to 15 * 2048 =
    // 30720 either side. 2047 / 4096 lies in the first step -> 2048; 4096 is on a boundary,
    // away from silence -> 3 * 2048; 32767 / 4096 = 7.9998 -> 15 * 2048; -32768 / 4096 = -8,
    // past the bottom -> -15 * 2048. Silence stays.
    {"CrushSixteenToFourBits", 1, 2, crush<4, 1>, {0, 1, -1, 4095, 4096, -4096, -4097, 6144, 32767, -32768, 30000},
     {0, 2048, -2048, 2048, 6144, -6144, -6144, 6144, 30720, -30720, 30720}},
    // 3 bits of 8: steps of 32, levels the odd multiples of 16 up to 112 either side.
    {"CrushEightToThreeBits", 1, 1, crush<3, 1>, {0, 15, 16, 32, 48, -16, -17, -31, -32, 127, -128},
     {0, 16, 16, 48, 48, -16, -16, -16, -48, 112, -112}},
    // Hold 3: frames 0-2 take frame 0, 3-5 frame 3, 6 frame 6. 15 bits of 16 are the odd
    // levels: an even level goes one away from silence (2 -> 3, 300 -> 301, -8 -> -9).
    {"CrushHoldThreeMono16", 1, 2, crush<15, 3>, {2, 100, 200, 300, 5, 6, -8}, {3, 3, 3, 301, 301, 301, -9}},
    // Each channel holds its own frame: 10 -> 11, -10 -> -11, 31 and 35 stay, 50 -> 51.
    {"CrushHoldTwoStereo16", 2, 2, crush<15, 2>, {10, -10, 20, -20, 31, 35, 40, 44, 50, 55},
     {11, -11, 11, -11, 31, 35, 31, 35, 51, 55}},
    // 8 bits or more of an 8-bit sample change nothing but the hold.
    {"CrushHoldFourStereo8", 2, 1, crush<8, 4>, {1, -1, 2, -2, 3, -3, 4, -4, 5, -5}, {1, -1, 1, -1, 1, -1, 1, -1, 5, -5}},
    {"CrushHoldSixteenMono8", 1, 1, crush<15, 16>, {7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
     {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 16, 16}},

    // 0.9 * 32767 = 29490.3 -> 29490, scale 29490 / 12000 = 2.4575; 1001 * 2.4575 = 2459.96.
    {"NormalizeMono16To90", 1, 2, normalize<90>, {12000, -6000, 1001, 0}, {29490, -14745, 2460, 0}},
    // A negative peak: -20000 -> -32767; 10001 * 32767 / 20000 = 16385.14.
    {"NormalizeMono16NegativePeakTo100", 1, 2, normalize<100>, {-20000, 10001}, {-32767, 16385}},
    // 0.5 * 32767 = 16383.5 -> 16384 (halves to even); 1 * 16384 / 8000 = 2.048.
    {"NormalizeMono16To50", 1, 2, normalize<50>, {8000, 1}, {16384, 2}},
    // Louder than the target: scaled down. 0.1 * 32767 = 3276.7 -> 3277;
    // 16001 * 3277 / 32000 = 1638.6.
    {"NormalizeMono16DownTo10", 1, 2, normalize<10>, {32000, -16001}, {3277, -1639}},
    // 0.9 * 127 = 114.3 -> 114, scale 2.28: -25 -> -57, 7 -> 15.96.
    {"NormalizeMono8To90", 1, 1, normalize<90>, {50, -25, 7}, {114, -57, 16}},
    // The right channel holds the peak; the left is scaled by the same factor, 32767 / 4000:
    // 1000 -> 8191.75, 2001 -> 16391.7, 500 -> 4095.9.
    {"NormalizeStereo16PeakInTheRight", 2, 2, normalize<100>, {1000, -4000, 2001, 500}, {8192, -32767, 16392, 4096}},
    // 127 / 40 = 3.175: 10 -> 31.75, 21 -> 66.675.
    {"NormalizeStereo8PeakInTheRight", 2, 1, normalize<100>, {10, -40, 21, 0}, {32, -127, 67, 0}},

    // Three silent frames before, two after; the silence inside stays.
    {"TrimMono16", 1, 2, trimSound, {0, 0, 0, 5, 0, -3, 0, 0}, {5, 0, -3}},
    // A frame with one sounding channel is kept whole: one frame goes at the start, two at
    // the end.
    {"TrimStereo16", 2, 2, trimSound, {0, 0, 0, 7, 0, 0, 4, 0, 0, 0, 0, 0}, {0, 7, 0, 0, 4, 0}},
    // 8-bit silence is the byte 128; the byte 0 (level -128) is sound.
    {"TrimMono8", 1, 1, trimSound, {0, 0, -128, 0, 1, 0}, {-128, 0, 1}},
    {"TrimStereo8", 2, 1, trimSound, {0, 0, 0, 0, -1, 0, 0, 0, 0, 2, 0, 0}, {-1, 0, 0, 0, 0, 2}},
    // Sound at one end: only the silent end goes.
    {"TrimMono16SilentEndOnly", 1, 2, trimSound, {9, 0, 0}, {9}},
    {"TrimStereo8SilentStartOnly", 2, 1, trimSound, {0, 0, 0, 3}, {0, 3}},
    // Silence throughout: nothing is left.
    {"TrimMono16AllSilent", 1, 2, trimSound, {0, 0, 0}, {}},
    {"TrimStereo8AllSilent", 2, 1, trimSound, {0, 0, 0, 0}, {}},
};
// clang-format on

class WorkedLevelsTest : public ::testing::TestWithParam<std::tuple<WorkedCase, int>> {};

TEST_P(WorkedLevelsTest, GivesTheWorkedLevels) {
  const auto& [c, rate] = GetParam();
  const OutputFormat f{c.channels, c.bytesPerSample, rate};
  AudioBuffer buffer = compositeHolding(f, c.levels);
  EXPECT_TRUE(c.effect(buffer, f).changed);
  EXPECT_EQ(levelsOf(buffer, f), c.expected);
  // What a trimmed sound held after its new end is silence again: a later Append adds to it.
  const std::size_t oldBytes = c.levels.size() * static_cast<std::size_t>(f.bytesPerSample);
  const std::uint8_t silence = silenceByte(f.bytesPerSample);
  for (std::size_t at = buffer.dataSize(); at < oldBytes; ++at) {
    EXPECT_EQ(buffer.samples()[at], silence) << "byte " << at;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkedLevelsTest,
                         ::testing::Combine(::testing::ValuesIn(kWorkedCases), ::testing::Values(5513, 48000)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "At" +
                                  std::to_string(std::get<1>(info.param));
                         });

// ---------------------------------------------------------------------------------------
// An effect with nothing to do leaves every byte and the buffer's version as they were, so
// it makes no undo step.

struct UnchangedCase {
  const char* name;
  OutputFormat format;
  std::vector<int> levels;
  EffectRun effect;
};

void PrintTo(const UnchangedCase& c, std::ostream* os) { *os << c.name; }

constexpr OutputFormat kMono16{1, 2, 48000};
constexpr OutputFormat kStereo8{2, 1, 5513};

// clang-format off
const UnchangedCase kUnchangedCases[] = {
    {"LowPassOfSilence", kMono16, {0, 0, 0, 0},
     [](AudioBuffer& b, const OutputFormat& f) { return filterSound(b, f, FilterResponse::LowPass, 1000, 0.707); }},
    {"HighPassOfSilence8", kStereo8, {0, 0, 0, 0},
     [](AudioBuffer& b, const OutputFormat& f) { return filterSound(b, f, FilterResponse::HighPass, 100, 5); }},
    // 2 * 0.4 = 0.8: not one repeat reaches a step.
    {"EchoOfTheFaintest", kMono16, {2, -1, 0},
     [](AudioBuffer& b, const OutputFormat& f) { return echoSound(b, f, 0.25, 0.4); }},
    {"CrushEightBitsOfEight", kStereo8, {5, -7, 127, -128},
     [](AudioBuffer& b, const OutputFormat& f) { return crushSound(b, f, 12, 1); }},
    {"NormalizeAtItsPeakAlready", kMono16, {32767, -100},
     [](AudioBuffer& b, const OutputFormat& f) { return normalizeSound(b, f, 100); }},
    {"NormalizeSilence", kStereo8, {0, 0},
     [](AudioBuffer& b, const OutputFormat& f) { return normalizeSound(b, f, 50); }},
    {"TrimWithSoundAtBothEnds", kStereo8, {0, 1, 0, 0, 2, 0},
     [](AudioBuffer& b, const OutputFormat& f) { return trimSound(b, f); }},
    {"EchoOfNothing", kMono16, {}, [](AudioBuffer& b, const OutputFormat& f) { return echoSound(b, f, 0.1, 0.9); }},
    {"TrimOfNothing", kStereo8, {}, [](AudioBuffer& b, const OutputFormat& f) { return trimSound(b, f); }},
    {"CrushOfNothing", kMono16, {}, [](AudioBuffer& b, const OutputFormat& f) { return crushSound(b, f, 1, 16); }},
    {"LoudnessOfSilence", kStereo8, {0, 0, 0, 0},
     [](AudioBuffer& b, const OutputFormat& f) { return loudnessSound(b, f, -16.0); }},
    {"LoudnessOfNothing", kMono16, {}, [](AudioBuffer& b, const OutputFormat& f) { return loudnessSound(b, f, -6.0); }},
    // Silence lies between the two middle levels and stays silence, even at 1 bit.
    {"CrushOfSilence", kMono16, {0, 0, 0}, [](AudioBuffer& b, const OutputFormat& f) { return crushSound(b, f, 1, 1); }},
    // 15 bits of 16 keep the odd levels as they are.
    {"CrushOfOddLevels", kMono16, {1, -1, 32767, -32767, 4095},
     [](AudioBuffer& b, const OutputFormat& f) { return crushSound(b, f, 15, 1); }},
};
// clang-format on

class UnchangedTest : public ::testing::TestWithParam<UnchangedCase> {};

TEST_P(UnchangedTest, KeepsBytesAndVersion) {
  const UnchangedCase& c = GetParam();
  AudioBuffer buffer = compositeHolding(c.format, c.levels);
  const std::vector<std::uint8_t> before(buffer.block(), buffer.block() + buffer.blockSize());
  const std::uint64_t version = buffer.version();
  const EffectResult result = c.effect(buffer, c.format);
  EXPECT_FALSE(result.changed);
  EXPECT_FALSE(result.filled);
  EXPECT_FALSE(result.stoppedAtLufs);
  EXPECT_EQ(buffer.version(), version);
  EXPECT_EQ(std::vector<std::uint8_t>(buffer.block(), buffer.block() + buffer.blockSize()), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnchangedTest, ::testing::ValuesIn(kUnchangedCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wobble
