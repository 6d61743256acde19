// The rate converter against exact maths: a pure tone keeps its level up to 98 % of the
// input's Nyquist frequency, the image the conversion would make above it is suppressed, and
// the length follows the ratio.

#include "audio/resample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace wobble {
namespace {

std::vector<std::int16_t> tone(int rate, double hz, double seconds, double amplitude) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(
        std::lround(amplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate)));
  }
  return samples;
}

// The amplitude (full scale 1) of the component at `hz`, by a Hann-windowed single-bin
// Fourier sum over the middle half of the samples: the ends, where the filter runs into
// silence, stay out.
double amplitudeAt(const std::vector<std::int16_t>& samples, int rate, double hz) {
  const std::size_t begin = samples.size() / 4;
  const std::size_t count = samples.size() / 2;
  std::complex<double> sum;
  double windowSum = 0.0;
  for (std::size_t k = 0; k < count; ++k) {
    const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(k) / count);
    const double phase = -2.0 * std::numbers::pi * hz * static_cast<double>(begin + k) / rate;
    sum += w * samples[begin + k] / 32768.0 * std::polar(1.0, phase);
    windowSum += w;
  }
  return 2.0 * std::abs(sum) / windowSum;
}

double db(double ratio) { return 20.0 * std::log10(ratio); }

struct BandCase {
  const char* name;
  int fromRate;
  int toRate;
  double toneHz;
};
void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

// Each rate a format cannot hold, to the rate it is saved at, with a tone near the top of
// the band (98 % of the input's Nyquist frequency) and one in the middle.
const BandCase kBandCases[] = {
    {"Top5513To48000", 5513, 48000, 2700.0},   {"Top5513To8000", 5513, 8000, 2700.0},
    {"Top11025To48000", 11025, 48000, 5400.0}, {"Top44100To48000", 44100, 48000, 21600.0},
    {"Middle5513To8000", 5513, 8000, 1000.0},  {"Middle22050To48000", 22050, 48000, 3000.0},
};

class ResampleBandTest : public testing::TestWithParam<BandCase> {};

TEST_P(ResampleBandTest, KeepsTheToneAndSuppressesItsImage) {
  const BandCase& c = GetParam();
  const std::vector<std::int16_t> in = tone(c.fromRate, c.toneHz, 2.0, 0.5);
  const ResampledFrames out = resampleFrames(in, 1, c.fromRate, c.toRate);
  ASSERT_EQ(out.error, "");
  EXPECT_EQ(out.samples.size(), static_cast<std::size_t>(std::lround(in.size() * double(c.toRate) / c.fromRate)));
  const double level = amplitudeAt(out.samples, c.toRate, c.toneHz);
  EXPECT_NEAR(db(level / 0.5), 0.0, 1.0) << "the tone after conversion";
  // The image mirrors the tone about the input's Nyquist frequency, where nothing was.
  const double imageHz = c.fromRate - c.toneHz;
  if (imageHz < c.toRate / 2.0) {
    EXPECT_LT(db(amplitudeAt(out.samples, c.toRate, imageHz) / 0.5), -60.0) << "the image at " << imageHz << " Hz";
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, ResampleBandTest, testing::ValuesIn(kBandCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Stereo frames stay paired: a tone on the left only leaves the right silent.
TEST(Resample, KeepsTheChannelsApart) {
  const std::vector<std::int16_t> left = tone(22050, 1000.0, 1.0, 0.5);
  std::vector<std::int16_t> stereo;
  for (const std::int16_t v : left) {
    stereo.push_back(v);
    stereo.push_back(0);
  }
  const ResampledFrames out = resampleFrames(stereo, 2, 22050, 48000);
  ASSERT_EQ(out.error, "");
  ASSERT_EQ(out.samples.size(), 2u * 48000u);
  std::vector<std::int16_t> outLeft;
  for (std::size_t i = 0; i < out.samples.size(); i += 2) {
    outLeft.push_back(out.samples[i]);
    ASSERT_EQ(out.samples[i + 1], 0) << "frame " << i / 2;
  }
  EXPECT_NEAR(db(amplitudeAt(outLeft, 48000, 1000.0) / 0.5), 0.0, 0.1);
}

// Only upwards is needed: every format that cannot hold a rate holds a higher one.
TEST(Resample, RefusesToGoDown) {
  const std::vector<std::int16_t> in(4800, 100);
  EXPECT_NE(resampleFrames(in, 1, 48000, 8000).error, "");
  EXPECT_TRUE(resampleFrames(in, 1, 48000, 8000).samples.empty());
}

}  // namespace
}  // namespace wobble
