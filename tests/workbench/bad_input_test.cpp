// Field texts can hold anything the user types. Each is read by the number rules (the
// leading number counts, text without one reads 0), clamped to what the generators can
// make, and never makes a generator read or write outside a buffer; the sanitizer build
// checks the latter.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "support/started_workbench.h"
#include "support/tone_analysis.h"
#include "workbench/build_chord.h"
#include "workbench/build_waveform.h"
#include "workbench/send_dtmf.h"
#include "workbench/workbench.h"

namespace wobble {
namespace {

constexpr double kRate = 44100.0;
// 16-bit mono at 44100/s: one 0.1 s unit, 1 s, the 20 s capacity and the largest data size
// a lengthening operation may give (capacity - 2).
constexpr std::uint32_t kUnitBytes = 8820;
constexpr std::uint32_t kOneSecond = 88200;
constexpr std::uint32_t kCapacity = 1764000;
constexpr std::uint32_t kFullLimit = kCapacity - 2;

// Marks a field that keeps the text as typed.
constexpr const char* kAsTyped = nullptr;
// Marks a DTMF text that changes nothing (it trims to empty).
constexpr std::int64_t kUnchanged = -1;

struct BadText {
  const char* name;
  std::string text;
  const char* frequencyAfter;   // the Frequency field after Build Waveform or Build Chord
  double toneHz;                // the waveform's frequency over 1 s
  const char* freqStopAfter;    // the FreqStop field after Build Waveform with sweep on
  int amplitudePercent;         // the text as the amplitude label
  std::uint32_t durationBytes;  // the text as the duration label
  std::int64_t dtmfBytes;       // the text as the DTMF text
};

void PrintTo(const BadText& c, std::ostream* os) { *os << c.name; }

using BadInputFixture = test::StartedWorkbench<>;

class BadInputTest : public BadInputFixture, public ::testing::WithParamInterface<BadText> {
 protected:
  std::string expectedText(const char* after) const { return after == kAsTyped ? GetParam().text : std::string(after); }
};

TEST_P(BadInputTest, FrequencyFieldIsReadAndClampedForAWaveform) {
  const BadText& c = GetParam();
  wb.panel.frequencyText = c.text;
  buildWaveformFromPanel(wb);

  EXPECT_EQ(wb.panel.frequencyText, expectedText(c.frequencyAfter));
  ASSERT_EQ(wb.singleBuffer.dataSize(), kOneSecond);
  const std::vector<double> s = test::channelSamples(wb.singleBuffer);
  const double a = 32767.0 * 20 / 100;
  EXPECT_NEAR(test::goertzelPower(s, 0, s.size(), c.toneHz, kRate), a * a / 4, 0.02 * a * a / 4);
}

TEST_P(BadInputTest, FrequencyFieldIsReadAndClampedForAChord) {
  const BadText& c = GetParam();
  wb.panel.frequencyText = c.text;
  EXPECT_EQ(buildChord(wb), "BuildChord A C# E ");

  EXPECT_EQ(wb.panel.frequencyText, expectedText(c.frequencyAfter));
  EXPECT_EQ(wb.singleBuffer.dataSize(), kOneSecond);
}

TEST_P(BadInputTest, FreqStopFieldIsReadAndClampedWithSweepOn) {
  const BadText& c = GetParam();
  wb.panel.sweepOn = true;
  wb.panel.freqStopText = c.text;
  buildWaveformFromPanel(wb);

  EXPECT_EQ(wb.panel.freqStopText, expectedText(c.freqStopAfter));
  EXPECT_EQ(wb.panel.frequencyText, "440");
  EXPECT_EQ(wb.singleBuffer.dataSize(), kOneSecond);
}

TEST_P(BadInputTest, AmplitudeLabelIsReadAsAnIntegerAndClamped) {
  const BadText& c = GetParam();
  wb.panel.amplitudeLabel = c.text;
  buildWaveformFromPanel(wb);

  ASSERT_EQ(wb.singleBuffer.dataSize(), kOneSecond);
  const std::vector<double> s = test::channelSamples(wb.singleBuffer);
  double peak = 0;
  for (double v : s) peak = std::max(peak, std::abs(v));
  // About 100 samples per cycle at 440 Hz: some sample lies within 0.05 % of the crest.
  const double a = 32767.0 * c.amplitudePercent / 100;
  EXPECT_NEAR(peak, a, 0.001 * a + 1.0);
}

TEST_P(BadInputTest, DurationLabelIsReadAndClamped) {
  const BadText& c = GetParam();
  wb.panel.durationLabel = c.text;
  buildWaveformFromPanel(wb);

  EXPECT_EQ(wb.singleBuffer.dataSize(), c.durationBytes);
  EXPECT_EQ(wb.fullFlags, 0) << "a tone of the full 20 s is not an overflow";
}

TEST_P(BadInputTest, DtmfTextMakesOnlyItsKeysAndGaps) {
  const BadText& c = GetParam();
  buildWaveformFromPanel(wb);
  wb.panel.dtmfText = c.text;
  sendDtmf(wb);

  if (c.dtmfBytes == kUnchanged) {
    EXPECT_EQ(wb.singleBuffer.dataSize(), kOneSecond);
    return;
  }
  EXPECT_EQ(wb.singleBuffer.dataSize(), static_cast<std::uint32_t>(c.dtmfBytes));
  EXPECT_EQ((wb.fullFlags & kSingleFullBit) != 0, c.dtmfBytes == kFullLimit);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BadInputTest,
    ::testing::Values(
        BadText{"Empty", "", "20", 20, "20", 0, kUnitBytes, kUnchanged},
        // No DTMF key among these letters.
        BadText{"Letters", "qwerty", "20", 20, "20", 0, kUnitBytes, 0},
        // An integer stops at the "e"; as a duration 1e9 s is clamped to 20 s. Keys 1, 9.
        BadText{"Exponent", "1e9", "22049", 22049, "22049", 1, kCapacity, 2 * kUnitBytes},
        // A gap and key 5.
        BadText{"Negative", "-5", "20", 20, "20", 0, kUnitBytes, 2 * kUnitBytes},
        // Not numbers here; the "a" is key A.
        BadText{"NotANumber", "nan", "20", 20, "20", 0, kUnitBytes, kUnitBytes},
        BadText{"Infinity", "inf", "20", 20, "20", 0, kUnitBytes, 0},
        // Far beyond every range; 10000 keys 9 fill the buffer.
        BadText{"TenThousandDigits", std::string(10000, '9'), "22049", 22049, "22049", 100, kCapacity, kFullLimit},
        // UTF-8 letters, a note sign and full-width digits, none of them a number or a key;
        // the two blanks are gaps.
        BadText{"NonAscii", "\xC3\x84\xC3\x96\xC3\x9C \xE2\x99\xAA \xEF\xBC\x94\xEF\xBC\x94\xEF\xBC\x90", "20", 20,
                "20", 0, kUnitBytes, 2 * kUnitBytes},
        // The leading number counts; keys 4, 4, 0 and then nothing.
        BadText{"VeryLong", "440" + std::string(100000, 'x'), kAsTyped, 440, kAsTyped, 100, kCapacity, 3 * kUnitBytes},
        // Blanks and a sign before the number: 75 Hz (as an integer 7). As DTMF: two gaps,
        // 7, a gap ("."), 5, and 1.
        BadText{"PaddedSigned", "  +7.5e1Hz", kAsTyped, 75, kAsTyped, 7, kCapacity, 6 * kUnitBytes}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BadInputFixture, TinyFractionReadsAsAlmostZero) {
  // 1e-401: too small for any floating-point type, so it reads as 0 and is raised to 20.
  wb.panel.frequencyText = "0." + std::string(400, '0') + "1";
  buildWaveformFromPanel(wb);
  EXPECT_EQ(wb.panel.frequencyText, "20");
}

TEST_F(BadInputFixture, ThousandsOfKeysFillTheSingleBufferAndSetItsFullBit) {
  const std::string keypad = "1234567890*#ABCD";
  std::string keys;
  while (keys.size() < 5000) keys += keypad;
  wb.panel.dtmfText = keys;
  wb.fullFlags = kCompositeFullBit;

  sendDtmf(wb);

  // 200 units of 8820 bytes would end at the capacity; the last one is cut 2 bytes short.
  EXPECT_EQ(wb.singleBuffer.dataSize(), kFullLimit);
  EXPECT_EQ(wb.fullFlags, kSingleFullBit | kCompositeFullBit);
  EXPECT_TRUE(wb.singleHasData);
  EXPECT_EQ(rec.events.back(), "draw single");

  // Unit 198 is the last whole one: key 198 % 16 = 6, "7", 852 + 1209 -> 850 + 1210 Hz.
  const std::vector<double> s = test::channelSamples(wb.singleBuffer);
  const std::size_t begin = 198 * 4410;
  const double a = 32767.0 * 20 / 100;
  for (double hz : {850.0, 1210.0}) {
    EXPECT_NEAR(test::goertzelPower(s, begin, begin + 4410, hz, kRate), a * a / 4, 0.05 * a * a / 4) << hz;
  }
  EXPECT_LT(test::goertzelPower(s, begin, begin + 4410, 1340.0, kRate), 0.001 * a * a / 4);
}

}  // namespace
}  // namespace wobble
