#include "workbench/build_waveform.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/started_workbench.h"
#include "support/tone_analysis.h"
#include "workbench/workbench.h"

namespace wobble {
namespace {

using Events = std::vector<std::string>;

constexpr double kRate = 44100.0;
// Peak of a 16-bit tone at the start panel's 20 %: 32767 * 20 / 100.
constexpr double kPeakAt20Percent = 6553.4;
// 1 s of 16-bit mono at 44100/s.
constexpr std::uint32_t kOneSecond16Mono = 88200;

// Goertzel power of a sine of peak `a` over whole cycles.
double sinePower(double a) { return a * a / 4.0; }

using BuildWaveformTest = test::StartedWorkbench<>;

TEST_F(BuildWaveformTest, ClearsThenGivesTheHasDataLookAndRedrawsTheSingleView) {
  const Events expected = {"free single", "look single empty", "scroll0 single", "look single data", "draw single"};
  buildWaveformFromPanel(wb);
  EXPECT_EQ(rec.events, expected);
  EXPECT_TRUE(wb.singleHasData);
  EXPECT_EQ(wb.singleBuffer.dataSize(), kOneSecond16Mono);

  // The clear takes the has-data look away first, so a rebuild gives it back again.
  rec.clear();
  buildWaveformFromPanel(wb);
  EXPECT_EQ(rec.events, expected);
  EXPECT_TRUE(wb.singleHasData);
  // Building writes neither the Composite buffer nor its look.
  EXPECT_EQ(wb.compositeBuffer.dataSize(), 0u);
  EXPECT_FALSE(wb.compositeHasData);
}

struct FrequencyCase {
  const char* name;
  const char* typed;
  const char* fieldAfter;
  double toneHz;  // after clamping and rounding to whole cycles in 1 s
};

void PrintTo(const FrequencyCase& c, std::ostream* os) { *os << c.name; }

class FrequencyFieldTest : public BuildWaveformTest, public ::testing::WithParamInterface<FrequencyCase> {};

TEST_P(FrequencyFieldTest, ClampsRewritesTheFieldAndMakesTheToneItReads) {
  const FrequencyCase& c = GetParam();
  wb.panel.frequencyText = c.typed;

  buildWaveformFromPanel(wb);

  EXPECT_EQ(wb.panel.frequencyText, c.fieldAfter);
  if (std::string(c.typed) != c.fieldAfter) {
    EXPECT_GE(rec.count("panel"), 1) << "a rewritten field must be shown again";
  }
  ASSERT_EQ(wb.singleBuffer.dataSize(), kOneSecond16Mono);
  const std::vector<double> s = test::channelSamples(wb.singleBuffer);
  const double expected = sinePower(kPeakAt20Percent);
  EXPECT_NEAR(test::goertzelPower(s, 0, s.size(), c.toneHz, kRate), expected, 0.02 * expected);
  // One hertz off is a whole cycle off in one second: nothing there.
  EXPECT_LT(test::goertzelPower(s, 0, s.size(), c.toneHz - 1.0, kRate), 0.001 * expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, FrequencyFieldTest,
                         ::testing::Values(
                             // At or above half the rate: rate/2 - 1, written back as a whole number.
                             FrequencyCase{"AboveNyquist", "30000", "22049", 22049.0},
                             FrequencyCase{"Letters", "abc", "20", 20.0}, FrequencyCase{"BelowTwenty", "5", "20", 20.0},
                             // In range: the field keeps what was typed, the tone gets whole cycles.
                             FrequencyCase{"Fraction", "440.7", "440.7", 441.0},
                             FrequencyCase{"Plain", "440", "440", 440.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BuildWaveformTest, StyleIsTheListIndexPlusOne) {
  // Index 3 is "square", which starts at +A; sine (index 0) starts at 0.
  wb.panel.styleIndex = 3;
  buildWaveformFromPanel(wb);
  EXPECT_EQ(test::sampleAt(wb.singleBuffer, 0), 6553);

  // No selection is silence, still one second long.
  wb.panel.styleIndex = -1;
  buildWaveformFromPanel(wb);
  ASSERT_EQ(wb.singleBuffer.dataSize(), kOneSecond16Mono);
  const std::vector<double> s = test::channelSamples(wb.singleBuffer);
  EXPECT_EQ(test::rms(s, 0, s.size()), 0.0);
}

TEST_F(BuildWaveformTest, ReadsDurationAndAmplitudeFromTheValueLabels) {
  wb.panel.durationLabel = "2.5";
  wb.panel.amplitudeLabel = "50";
  buildWaveformFromPanel(wb);

  // 2.5 s * 44100/s * 2 bytes.
  ASSERT_EQ(wb.singleBuffer.dataSize(), 220500u);
  const std::vector<double> s = test::channelSamples(wb.singleBuffer);
  // 32767 * 50 / 100 = 16383.5; 440 Hz over 2.5 s is 1100 whole cycles.
  const double expected = sinePower(16383.5);
  EXPECT_NEAR(test::goertzelPower(s, 0, s.size(), 440.0, kRate), expected, 0.02 * expected);
}

}  // namespace
}  // namespace wobble
