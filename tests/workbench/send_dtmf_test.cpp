#include "workbench/send_dtmf.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "support/started_workbench.h"
#include "support/tone_analysis.h"
#include "workbench/build_waveform.h"
#include "workbench/workbench.h"

namespace wobble {
namespace {

using Events = std::vector<std::string>;

constexpr double kRate = 44100.0;
// One 0.1 s unit at 44100/s: 4410 frames, 8820 bytes of 16-bit mono.
constexpr std::size_t kUnitFrames = 4410;
constexpr std::uint32_t kUnitBytes = 8820;

// The ITU-T Q.23 row (low) and column (high) tones, each rounded to whole cycles in 0.1 s
// (halves away from zero): 697 -> 700, 770, 852 -> 850, 941 -> 940; 1209 -> 1210,
// 1336 -> 1340, 1477 -> 1480, 1633 -> 1630.
constexpr std::array<double, 4> kLowHz = {700, 770, 850, 940};
constexpr std::array<double, 4> kHighHz = {1210, 1340, 1480, 1630};

// Goertzel power of a sine of peak `a` over whole cycles.
double sinePower(double a) { return a * a / 4.0; }
// The tones of a key at the start panel's 20 %: 20 * (1.1 - 0.12) = 19.6 -> 20 %.
const double kTonePower = sinePower(32767.0 * 20 / 100);

using SendDtmfTest = test::StartedWorkbench<>;

// Checks that unit `unit` holds exactly the tones `lowHz` and `highHz` of the keypad
// (both 0 for a silence).
void expectUnit(const std::vector<double>& s, std::size_t unit, double lowHz, double highHz) {
  const std::size_t begin = unit * kUnitFrames;
  const std::size_t end = begin + kUnitFrames;
  if (lowHz == 0) {
    EXPECT_EQ(test::rms(s, begin, end), 0.0) << "unit " << unit << " should be silent";
    return;
  }
  for (double hz : kLowHz) {
    const double power = test::goertzelPower(s, begin, end, hz, kRate);
    if (hz == lowHz) {
      EXPECT_NEAR(power, kTonePower, 0.05 * kTonePower) << "unit " << unit << " at " << hz;
    } else {
      EXPECT_LT(power, 0.001 * kTonePower) << "unit " << unit << " at " << hz;
    }
  }
  for (double hz : kHighHz) {
    const double power = test::goertzelPower(s, begin, end, hz, kRate);
    if (hz == highHz) {
      EXPECT_NEAR(power, kTonePower, 0.05 * kTonePower) << "unit " << unit << " at " << hz;
    } else {
      EXPECT_LT(power, 0.001 * kTonePower) << "unit " << unit << " at " << hz;
    }
  }
}

TEST_F(SendDtmfTest, DefaultNumberIsEightUnitsWithTheKeypadPairs) {
  ASSERT_EQ(wb.panel.dtmfText, "867-5309");
  sendDtmf(wb);

  ASSERT_EQ(wb.singleBuffer.dataSize(), 8 * kUnitBytes);
  const std::vector<double> s = test::channelSamples(wb.singleBuffer);
  struct Unit {
    double lowHz;
    double highHz;
  };
  const std::array<Unit, 8> units = {{{850, 1340},    // 8
                                      {770, 1480},    // 6
                                      {850, 1210},    // 7
                                      {0, 0},         // -
                                      {770, 1340},    // 5
                                      {700, 1480},    // 3
                                      {940, 1340},    // 0
                                      {850, 1480}}};  // 9
  for (std::size_t u = 0; u < units.size(); ++u) expectUnit(s, u, units[u].lowHz, units[u].highHz);

  EXPECT_TRUE(wb.singleHasData);
  ASSERT_GE(rec.events.size(), 2u);
  EXPECT_EQ(rec.events[rec.events.size() - 2], "look single data");
  EXPECT_EQ(rec.events.back(), "draw single");
}

// Texts and the units they make, one per key: letters count in either case, characters
// that are neither a key nor a gap add nothing.
struct KeyTextCase {
  const char* name;
  std::string text;
  std::vector<std::array<double, 2>> units;  // low and high Hz, rounded as above
};

void PrintTo(const KeyTextCase& c, std::ostream* os) { *os << c.name; }

class SendDtmfTextTest : public SendDtmfTest, public ::testing::WithParamInterface<KeyTextCase> {};

TEST_P(SendDtmfTextTest, MakesOneUnitPerKey) {
  const KeyTextCase& c = GetParam();
  wb.panel.dtmfText = c.text;
  sendDtmf(wb);

  ASSERT_EQ(wb.singleBuffer.dataSize(), c.units.size() * kUnitBytes);
  const std::vector<double> s = test::channelSamples(wb.singleBuffer);
  for (std::size_t u = 0; u < c.units.size(); ++u) expectUnit(s, u, c.units[u][0], c.units[u][1]);
}

// The fourth column: A = 697 + 1633, B = 770 + 1633, C = 852 + 1633, D = 941 + 1633.
const std::vector<std::array<double, 2>> kColumnFour = {{700, 1630}, {770, 1630}, {850, 1630}, {940, 1630}};

INSTANTIATE_TEST_SUITE_P(
    Texts, SendDtmfTextTest,
    ::testing::Values(KeyTextCase{"UpperCaseLetters", "ABCD", kColumnFour},
                      KeyTextCase{"LowerCaseLetters", "abcd", kColumnFour},
                      KeyTextCase{"OtherCharactersAddNothing", "12x3", {{700, 1210}, {700, 1340}, {700, 1480}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SendDtmfTest, BlanksOnlyChangeNothing) {
  buildWaveformFromPanel(wb);
  const std::uint32_t size = wb.singleBuffer.dataSize();
  const std::vector<std::uint8_t> before(wb.singleBuffer.samples(), wb.singleBuffer.samples() + size);
  rec.clear();

  wb.panel.dtmfText = "    ";
  sendDtmf(wb);

  EXPECT_TRUE(rec.events.empty()) << "no clear, no redraw";
  ASSERT_EQ(wb.singleBuffer.dataSize(), size);
  EXPECT_EQ(std::memcmp(before.data(), wb.singleBuffer.samples(), size), 0);
  EXPECT_TRUE(wb.singleHasData);
}

TEST_F(SendDtmfTest, NoKeyAtAllClearsAndLeavesThePlayButtonEmpty) {
  buildWaveformFromPanel(wb);
  rec.clear();

  wb.panel.dtmfText = "xyz";
  sendDtmf(wb);

  const Events expected = {"free single", "look single empty", "scroll0 single", "draw single"};
  EXPECT_EQ(rec.events, expected);
  EXPECT_EQ(wb.singleBuffer.dataSize(), 0u);
  EXPECT_FALSE(wb.singleHasData);
}

TEST_F(SendDtmfTest, ChangedDurationIsCapturedOnceBeforeTheTones) {
  wb.captureOn = true;
  wb.panel.setDtmfSpinValue(3);

  sendDtmf(wb);
  // The line comes before the clear of the Single buffer.
  ASSERT_FALSE(rec.events.empty());
  EXPECT_EQ(rec.events.front(), "recipe+DTMFduration 0.30");
  sendDtmf(wb);

  EXPECT_EQ(wb.recipeText, "DTMFduration 0.30");
  EXPECT_FLOAT_EQ(wb.lastDtmfDuration, 0.3f);
  // Eight units of 0.3 s: 0.3 * 44100 * 2 = 26460 bytes each.
  EXPECT_EQ(wb.singleBuffer.dataSize(), 8u * 26460u);
}

TEST_F(SendDtmfTest, StartDurationIsNeverCaptured) {
  wb.captureOn = true;
  ASSERT_EQ(wb.panel.dtmfSpinValue, 1);
  sendDtmf(wb);
  sendDtmf(wb);
  EXPECT_EQ(wb.recipeText, "");
  EXPECT_EQ(rec.count("recipe+DTMFduration 0.10"), 0);
}

TEST_F(SendDtmfTest, DurationChangedWhileCaptureIsOffIsNotWrittenLater) {
  wb.panel.setDtmfSpinValue(5);
  sendDtmf(wb);
  EXPECT_FLOAT_EQ(wb.lastDtmfDuration, 0.5f);

  wb.captureOn = true;
  sendDtmf(wb);
  EXPECT_EQ(wb.recipeText, "");

  // A later change is written, after the text that is already there.
  wb.recipeText = "Send 1";
  wb.panel.setDtmfSpinValue(10);
  sendDtmf(wb);
  EXPECT_EQ(wb.recipeText, "Send 1\nDTMFduration 1.00");
}

struct LevelCase {
  const char* name;
  int panelPercent;
  int tonePercent;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class ToneLevelTest : public SendDtmfTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(ToneLevelTest, KeyTonesAreCompressedFromThePanelAmplitude) {
  const LevelCase& c = GetParam();
  EXPECT_EQ(dtmfToneAmplitude(c.panelPercent), c.tonePercent);

  wb.panel.setAmplitudeSlider(c.panelPercent + 1);
  wb.panel.dtmfText = "5";
  sendDtmf(wb);
  const std::vector<double> s = test::channelSamples(wb.singleBuffer);
  const double expected = sinePower(32767.0 * c.tonePercent / 100);
  for (double hz : {770.0, 1340.0}) {
    EXPECT_NEAR(test::goertzelPower(s, 0, kUnitFrames, hz, kRate), expected, 0.05 * expected) << hz;
  }
}

// a * (1.1 - 0.006 a), rounded to the nearest integer, halves to even.
INSTANTIATE_TEST_SUITE_P(Levels, ToneLevelTest,
                         ::testing::Values(LevelCase{"Twenty", 20, 20},  // 19.6
                                           LevelCase{"Fifty", 50, 40},   // 40.0
                                           LevelCase{"Full", 100, 50},   // 50.0
                                           LevelCase{"Peak", 92, 50},    // 50.416
                                           LevelCase{"Ten", 10, 10}),    // 10.4
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wobble
