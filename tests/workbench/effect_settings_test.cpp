// The effects as recipe numbers and lines, and an effect on the Workbench's Composite
// buffer: what it reports to the window, its full bit, and the line capture writes.

#include "workbench/effect_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/started_workbench.h"
#include "workbench/build_waveform.h"
#include "workbench/operations.h"
#include "workbench/output_format_change.h"
#include "workbench/user_actions.h"

namespace wobble {
namespace {

// ---------------------------------------------------------------------------------------
// Reading a line's numbers.

struct ArgumentCase {
  Effect effect;
  const char* argument;
  int sampleRate;
  std::optional<std::array<int, 2>> read;  // the numbers in their units; none: refused
};

std::ostream& operator<<(std::ostream& os, const ArgumentCase& c) {
  return os << effectKeyword(c.effect).word << " \"" << c.argument << "\" at " << c.sampleRate;
}

using Numbers = std::array<int, 2>;

// clang-format off
const ArgumentCase kArguments[] = {
    {Effect::LowPass, "1200 0.7", 44100, Numbers{1200, 700}},
    {Effect::LowPass, "1200", 44100, Numbers{1200, 707}},  // Q left out
    {Effect::LowPass, "  20\t10 ", 44100, Numbers{20, 10000}},
    // The cutoff stays below half the rate: 22049 Hz at 44100/s, 2756 at 5513/s.
    {Effect::LowPass, "22049", 44100, Numbers{22049, 707}},
    {Effect::LowPass, "22050", 44100, std::nullopt},
    {Effect::LowPass, "2756 0.5", 5513, Numbers{2756, 500}},
    {Effect::LowPass, "2757", 5513, std::nullopt},
    {Effect::LowPass, "23999", 48000, Numbers{23999, 707}},
    {Effect::LowPass, "19.4", 44100, std::nullopt},
    {Effect::LowPass, "1200 0.49", 44100, std::nullopt},
    {Effect::LowPass, "1200 11", 44100, std::nullopt},
    {Effect::LowPass, "1200 0.7 1", 44100, std::nullopt},  // too many numbers
    {Effect::LowPass, "1200hz", 44100, std::nullopt},
    {Effect::LowPass, "1e3", 44100, std::nullopt},
    {Effect::LowPass, "", 44100, std::nullopt},
    {Effect::HighPass, "300", 44100, Numbers{300, 707}},
    {Effect::HighPass, "-300", 44100, std::nullopt},
    {Effect::Echo, "0.25 40", 44100, Numbers{250, 40}},
    {Effect::Echo, "0.01 1", 5513, Numbers{10, 1}},
    {Effect::Echo, "2 90", 48000, Numbers{2000, 90}},
    {Effect::Echo, "0.25", 44100, std::nullopt},  // both numbers are needed
    {Effect::Echo, "0.005 40", 44100, std::nullopt},
    {Effect::Echo, "2.001 40", 44100, std::nullopt},
    {Effect::Echo, "0.25 91", 44100, std::nullopt},
    {Effect::Echo, "0.25 0.4", 44100, std::nullopt},  // a percentage, not a fraction
    {Effect::Crush, "4 2", 44100, Numbers{4, 2}},
    {Effect::Crush, "1 16", 44100, Numbers{1, 16}},
    {Effect::Crush, "15 1", 44100, Numbers{15, 1}},
    {Effect::Crush, "16 1", 44100, std::nullopt},
    {Effect::Crush, "4 17", 44100, std::nullopt},
    {Effect::Crush, "0 2", 44100, std::nullopt},
    {Effect::Crush, "4", 44100, std::nullopt},
    {Effect::Normalize, "", 44100, Numbers{100, 0}},  // the default
    {Effect::Normalize, "90", 44100, Numbers{90, 0}},
    {Effect::Normalize, "0", 44100, std::nullopt},
    {Effect::Normalize, "101", 44100, std::nullopt},
    {Effect::Normalize, "90 1", 44100, std::nullopt},
    // LUFS in tenths, -40 to -6.
    {Effect::Loudness, "-16", 44100, Numbers{-160, 0}},
    {Effect::Loudness, "-40 ", 5513, Numbers{-400, 0}},
    {Effect::Loudness, "-6", 48000, Numbers{-60, 0}},
    {Effect::Loudness, "-23.45", 44100, Numbers{-234, 0}},  // halves to even
    {Effect::Loudness, "-40.1", 44100, std::nullopt},
    {Effect::Loudness, "-5.9", 44100, std::nullopt},
    {Effect::Loudness, "16", 44100, std::nullopt},
    {Effect::Loudness, "", 44100, std::nullopt},  // the level is needed
    {Effect::Loudness, "-16 -1", 44100, std::nullopt},
    {Effect::Loudness, "-16lufs", 44100, std::nullopt},
    {Effect::Trim, "", 44100, Numbers{0, 0}},
    {Effect::Trim, "1", 44100, std::nullopt},
    {Effect::Trim, "all", 44100, std::nullopt},
};
// clang-format on

class EffectArgumentTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(EffectArgumentTest, ReadsPlainNumbersInRangeOrChangesNothing) {
  const ArgumentCase& c = GetParam();
  const EffectSettings untouched{Effect::Crush, {7, 7}};
  EffectSettings settings = untouched;
  EXPECT_EQ(readEffectArgument(effectKeyword(c.effect), c.argument, c.sampleRate, settings), c.read.has_value());
  if (c.read) {
    EXPECT_EQ(settings, (EffectSettings{c.effect, *c.read}));
  } else {
    EXPECT_EQ(settings, untouched);
  }
}

INSTANTIATE_TEST_SUITE_P(Arguments, EffectArgumentTest, ::testing::ValuesIn(kArguments));

// A dialog field holds one number; the range follows the rate as on a line.
TEST(EffectNumberTest, AFieldHoldsOnePlainNumberInRange) {
  const EffectNumber& cutoff = effectKeyword(Effect::LowPass).numbers[0];
  int value = 0;
  EXPECT_TRUE(readEffectNumber(cutoff, " 2756 ", 5513, value));
  EXPECT_EQ(value, 2756);
  for (const char* refused : {"2757", "", "1200 1", "12OO", "1,200"}) {
    EXPECT_FALSE(readEffectNumber(cutoff, refused, 5513, value)) << refused;
    EXPECT_EQ(value, 2756) << refused;
  }
}

// ---------------------------------------------------------------------------------------
// Writing lines: every number in the recipe's units, and what is written reads back.

TEST(EffectLineTest, WritesRecipeUnitsAndReadsBack) {
  std::vector<std::string> lines;
  for (const EffectKeyword& keyword : kEffectKeywords)
    lines.push_back(effectLine(initialEffectSettings(keyword.effect)));
  EXPECT_EQ(lines, (std::vector<std::string>{"LowPass 1200 0.707", "HighPass 300 0.707", "Echo 0.25 40", "Crush 4 2",
                                             "Normalize 100", "Trim", "Loudness -16"}));

  const std::vector<EffectSettings> shown = {
      {Effect::LowPass, {23999, 10000}}, {Effect::HighPass, {20, 500}}, {Effect::Echo, {10, 90}},
      {Effect::Echo, {1250, 1}},         {Effect::Crush, {15, 16}},     {Effect::Normalize, {1, 0}},
      {Effect::Loudness, {-235, 0}},     {Effect::Loudness, {-60, 0}},
  };
  EXPECT_EQ(effectLine(shown[0]), "LowPass 23999 10");
  EXPECT_EQ(effectLine(shown[3]), "Echo 1.25 1");
  EXPECT_EQ(effectLine(shown[6]), "Loudness -23.5");
  for (const EffectSettings& settings : shown) {
    const std::string line = effectLine(settings);
    const EffectKeyword& keyword = effectKeyword(settings.effect);
    EffectSettings read;
    ASSERT_TRUE(readEffectArgument(keyword, line.substr(keyword.word.size() + 1), 48000, read)) << line;
    EXPECT_EQ(read, settings) << line;
  }
}

// ---------------------------------------------------------------------------------------
// An effect on the Workbench.

class ApplyEffectTest : public test::StartedWorkbench<> {
 protected:
  // One second of the default tone (440 Hz at 20 %) in the Composite buffer.
  void toneInComposite() {
    buildWaveformFromPanel(wb);
    applyOperation(wb, BufferOperation::Add);
    rec.clear();
  }
};

TEST_F(ApplyEffectTest, OnAnEmptyCompositeNothingHappensAndNothingIsCaptured) {
  clickCapture(wb);
  rec.clear();
  for (const EffectKeyword& keyword : kEffectKeywords) {
    clickEffect(wb, initialEffectSettings(keyword.effect));
    EXPECT_EQ(wb.compositeBuffer.dataSize(), 0u) << keyword.word;
  }
  EXPECT_EQ(rec.events, std::vector<std::string>{});
  EXPECT_EQ(wb.recipeText, "");
}

TEST_F(ApplyEffectTest, RedrawsTheCompositeAndCapturesTheLine) {
  toneInComposite();
  clickCapture(wb);
  rec.clear();
  clickEffect(wb, {Effect::Echo, {100, 50}});
  // 6553 * 0.5^12 = 1.6 and 6553 * 0.5^13 = 0.8: twelve repeats of 0.1 s after the second.
  EXPECT_EQ(wb.compositeBuffer.dataSize(), 88200u + 12 * 8820u);
  EXPECT_EQ(rec.count("draw composite"), 1);
  EXPECT_EQ(wb.recipeText, "Echo 0.1 50");
  // Normalize twice: the second finds the peak where it should be and writes no line.
  clickEffect(wb, {Effect::Normalize, {90, 0}});
  clickEffect(wb, {Effect::Normalize, {90, 0}});
  EXPECT_EQ(wb.recipeText, "Echo 0.1 50\nNormalize 90");
}

TEST_F(ApplyEffectTest, AnEchoThatRunsOutOfRoomSetsTheFullBitAndATrimClearsIt) {
  toneInComposite();
  applyEffect(wb, {Effect::Echo, {2000, 90}});
  // 20 s at 44100/s less one frame: capacity - 2 bytes.
  EXPECT_EQ(wb.compositeBuffer.dataSize(), 1764000u - 2);
  EXPECT_EQ(wb.fullFlags & kCompositeFullBit, kCompositeFullBit);
  // The default sine starts on a zero sample, which a trim removes.
  applyEffect(wb, {Effect::Trim, {}});
  EXPECT_LT(wb.compositeBuffer.dataSize(), 1764000u - 2);
  EXPECT_EQ(wb.fullFlags & kCompositeFullBit, 0);
}

TEST_F(ApplyEffectTest, ATrimOfSilenceLeavesTheCompositeEmpty) {
  wb.panel.setAmplitudeSlider(1);  // 0 %
  toneInComposite();
  ASSERT_TRUE(wb.compositeHasData);
  EXPECT_TRUE(applyEffect(wb, {Effect::Trim, {}}));
  EXPECT_EQ(wb.compositeBuffer.dataSize(), 0u);
  EXPECT_FALSE(wb.compositeHasData);
  EXPECT_EQ(rec.count("look composite empty"), 1);
  EXPECT_EQ(rec.count("drawempty composite"), 1);
}

// A Loudness that the peak ceiling stops warns through the observer, with line 0 outside a
// recipe and the number as capture writes it; it still changes the sound and captures its
// line. Asked again it changes nothing, warns again, and writes no line.
TEST_F(ApplyEffectTest, ALoudnessStoppedAtTheCeilingWarnsAndStillCaptures) {
  // 0.1 s of the tone, then 0.9 s of silence: a quarter of the loudest window sounds, at
  // -17.6 LUFS, and its peak of 20 % meets the ceiling 13 dB up, at -10.6 LUFS.
  wb.panel.setDurationSlider(1);
  toneInComposite();
  wb.panel.setAmplitudeSlider(1);  // 0 %
  wb.panel.setDurationSlider(9);
  buildWaveformFromPanel(wb);
  applyOperation(wb, BufferOperation::Append);
  clickCapture(wb);
  rec.clear();
  clickEffect(wb, {Effect::Loudness, {-65, 0}});
  EXPECT_EQ(rec.events, (std::vector<std::string>{"draw composite", "warn 0 Loudness stopped at -1 dBFS peak|-6.5",
                                                  "recipe+Loudness -6.5"}));
  EXPECT_EQ(wb.recipeText, "Loudness -6.5");
  rec.clear();
  clickEffect(wb, {Effect::Loudness, {-60, 0}});
  EXPECT_EQ(rec.events, std::vector<std::string>{"warn 0 Loudness stopped at -1 dBFS peak|-6"});
  EXPECT_EQ(wb.recipeText, "Loudness -6.5");
}

// The effects work in the current format: a change of format (which clears the Composite)
// and a new tone, then an effect whose range follows the new rate.
TEST_F(ApplyEffectTest, TheCutoffsRangeFollowsTheFormat) {
  changeOutputFormat(wb, {.channels = 2, .bytesPerSample = 1, .sampleRate = 5513});
  toneInComposite();
  EffectSettings settings;
  EXPECT_FALSE(readEffectArgument(effectKeyword(Effect::LowPass), "3000", wb.format.sampleRate, settings));
  ASSERT_TRUE(readEffectArgument(effectKeyword(Effect::LowPass), "2000 2", wb.format.sampleRate, settings));
  EXPECT_TRUE(applyEffect(wb, settings));
}

}  // namespace
}  // namespace wobble
