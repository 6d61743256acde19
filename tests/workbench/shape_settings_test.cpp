// The shape settings as recipe numbers and lines, the Shape window's steps, and the shape
// reaching every generator.

#include "workbench/shape_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/started_workbench.h"
#include "support/tone_analysis.h"
#include "workbench/user_actions.h"
#include "workbench/workbench.h"

namespace wobble {
namespace {

// The recipe text's lines, without their ends.
std::vector<std::string> recipeLines(const std::string& text) {
  // Splits at each '\n' and drops one trailing '\r', so "a\r\nb\n" gives {"a", "b"}. Empty text
  // gives no lines, a final newline adds no empty line, and "a\n\nb" keeps the empty middle line.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    // When no '\n' is left, end is text.size(), so start passes the end and the loop stops.
    start = end + 1;
  }
  return lines;
}

// ---------------------------------------------------------------------------------------
// Reading a line's numbers.

struct ArgumentCase {
  ShapeSetting setting;
  const char* argument;
  // The expected values follow the keyword's numbers in order. A refused argument must make
  // readShapeArgument return false and leave the panel unchanged.
  std::optional<std::vector<int>> read;  // the settings' values afterwards; none: refused
};

// gtest prints a failing case by its keyword and quoted argument, for example: Attack "0.1s".
std::ostream& operator<<(std::ostream& os, const ArgumentCase& c) {
  return os << shapeKeyword(c.setting).word << " \"" << c.argument << "\"";
}

// Times in seconds are read into whole milliseconds ("0.05" -> 50, "10" -> 10000). Vibrato's rate
// is read in tenths ("6.5" -> 65). An argument is refused if it is out of range, is not a plain
// decimal with a digit before any point, or has too many numbers.
const ArgumentCase kArguments[] = {
    {ShapeSetting::Attack, "0.05", std::vector{50}},
    {ShapeSetting::Attack, "10", std::vector{10000}},
    {ShapeSetting::Attack, "0", std::vector{0}},
    {ShapeSetting::Attack, "0.0125", std::vector{12}},  // 12.5 ms, halves to even
    {ShapeSetting::Attack, "  0.5  ", std::vector{500}},
    {ShapeSetting::Attack, "10.001", std::nullopt},
    {ShapeSetting::Attack, "-0.1", std::nullopt},
    {ShapeSetting::Attack, "abc", std::nullopt},
    {ShapeSetting::Attack, "0.1s", std::nullopt},
    {ShapeSetting::Attack, "1e3", std::nullopt},
    {ShapeSetting::Attack, ".5", std::nullopt},
    {ShapeSetting::Attack, "", std::nullopt},
    {ShapeSetting::Attack, "0.1 0.2", std::nullopt},
    {ShapeSetting::Sustain, "60", std::vector{60}},
    {ShapeSetting::Sustain, "101", std::nullopt},
    {ShapeSetting::Vibrato, "30 6", std::vector{30, 60}},
    {ShapeSetting::Vibrato, "30 6.5", std::vector{30, 65}},
    {ShapeSetting::Vibrato, "30", std::vector{30, 60}},  // the rate keeps its value
    {ShapeSetting::Vibrato, "1200 50", std::vector{1200, 500}},
    {ShapeSetting::Vibrato, "1201 6", std::nullopt},
    {ShapeSetting::Vibrato, "30 0.04", std::nullopt},
    {ShapeSetting::Vibrato, "30 6 1", std::nullopt},
    {ShapeSetting::PitchStep, "+5 0.1", std::vector{5, 100}},
    {ShapeSetting::PitchStep, "-24 0", std::vector{-24, 0}},
    {ShapeSetting::PitchStep, "25 0.1", std::nullopt},
    {ShapeSetting::PitchStep, "5 -1", std::nullopt},
    {ShapeSetting::PitchStep, "--5", std::nullopt},
    {ShapeSetting::Duty, "1", std::vector{1}},
    {ShapeSetting::Duty, "99", std::vector{99}},
    {ShapeSetting::Duty, "0", std::nullopt},
    {ShapeSetting::Duty, "100", std::nullopt},
};

class ShapeArgumentTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ShapeArgumentTest, ReadsPlainNumbersInRangeOrChangesNothing) {
  const ArgumentCase& c = GetParam();
  const ShapeKeyword& keyword = shapeKeyword(c.setting);
  PanelState panel;
  // Kept so that a refused argument can be shown to change no field at all.
  const PanelState before = panel;
  // readShapeArgument must return true exactly when the case expects values.
  EXPECT_EQ(readShapeArgument(keyword, c.argument, panel), c.read.has_value());
  if (!c.read) {
    EXPECT_EQ(panel, before);
    return;
  }
  for (std::size_t i = 0; i < c.read->size(); ++i) {
    // member points to the PanelState field behind the keyword's number i.
    EXPECT_EQ(panel.*keyword.numbers[i].member, (*c.read)[i]) << "number " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Arguments, ShapeArgumentTest, ::testing::ValuesIn(kArguments));

// ---------------------------------------------------------------------------------------
// Writing lines: the recipe's units, no trailing zeros, and what is written reads back.

TEST(ShapeLineTest, WritesRecipeUnitsAndReadsBack) {
  PanelState panel;
  // Default settings are written in recipe units: the pitch step time 100 ms as "0.1", the vibrato
  // rate 60 tenths as "6".
  EXPECT_EQ(shapeLine(shapeKeyword(ShapeSetting::Attack), panel), "Attack 0");
  EXPECT_EQ(shapeLine(shapeKeyword(ShapeSetting::Vibrato), panel), "Vibrato 0 6");
  EXPECT_EQ(shapeLine(shapeKeyword(ShapeSetting::PitchStep), panel), "PitchStep 0 0.1");
  EXPECT_EQ(shapeLine(shapeKeyword(ShapeSetting::Duty), panel), "Duty 50");

  panel.attackMs = 50;
  panel.releaseMs = 1250;
  panel.sustainPercent = 0;
  panel.vibratoCents = 30;
  panel.vibratoRateTenths = 65;
  panel.pitchStepSemitones = -5;
  panel.pitchStepMs = 10000;
  // Trailing zeros are dropped: 50 ms -> "0.05", 1250 -> "1.25", 10000 -> "10", 65 tenths ->
  // "6.5".
  EXPECT_EQ(shapeLine(shapeKeyword(ShapeSetting::Attack), panel), "Attack 0.05");
  EXPECT_EQ(shapeLine(shapeKeyword(ShapeSetting::Release), panel), "Release 1.25");
  EXPECT_EQ(shapeLine(shapeKeyword(ShapeSetting::Sustain), panel), "Sustain 0");
  EXPECT_EQ(shapeLine(shapeKeyword(ShapeSetting::Vibrato), panel), "Vibrato 30 6.5");
  EXPECT_EQ(shapeLine(shapeKeyword(ShapeSetting::PitchStep), panel), "PitchStep -5 10");

  // Every keyword's line is read back after skipping the word and its one space. Each number must
  // come back equal, so writing loses nothing that reading needs.
  for (const ShapeKeyword& keyword : kShapeKeywords) {
    const std::string line = shapeLine(keyword, panel);
    PanelState read;
    ASSERT_TRUE(readShapeArgument(keyword, line.substr(keyword.word.size() + 1), read)) << line;
    for (int i = 0; i < keyword.count; ++i) {
      const auto member = keyword.numbers[static_cast<std::size_t>(i)].member;
      EXPECT_EQ(read.*member, panel.*member) << line;
    }
  }
}

// ---------------------------------------------------------------------------------------
// The Shape window's steps on the Workbench.

using ShapeActionsTest = test::StartedWorkbench<>;

TEST_F(ShapeActionsTest, CommitRebuildsTheToneAndCapturesTheLine) {
  clickCapture(wb);
  clickBuildWaveform(wb);
  const std::vector<double> flat = test::channelSamples(wb.singleBuffer);
  setShapeNumber(wb, ShapeSetting::Attack, 0, 100);
  // The value is clamped rather than refused, so 99999 becomes 10000. The next call then sets the
  // 100 that commit uses.
  setShapeNumber(wb, ShapeSetting::Attack, 0, 99999);  // kept within 0..10000
  EXPECT_EQ(wb.panel.attackMs, 10000);
  setShapeNumber(wb, ShapeSetting::Attack, 0, 100);
  commitShapeSetting(wb, ShapeSetting::Attack);
  EXPECT_EQ(recipeLines(wb.recipeText).back(), "Attack 0.1");
  // The 1 s tone now rises from silence over its first 0.1 s.
  const std::vector<double> shaped = test::channelSamples(wb.singleBuffer);
  ASSERT_EQ(shaped.size(), flat.size());
  // The first 441 frames (0.01 s at 44100/s) must stay below a fifth of the flat tone's level. The
  // second half, past the attack, must match it within 1.0.
  EXPECT_LT(test::rms(shaped, 0, 441), test::rms(flat, 0, 441) * 0.2);
  EXPECT_NEAR(test::rms(shaped, 22050, 44100), test::rms(flat, 22050, 44100), 1.0);
}

TEST_F(ShapeActionsTest, FlatCapturesOneLinePerChangedKeywordAndRebuildsOnce) {
  clickCapture(wb);
  clickBuildWaveform(wb);
  // Only the rate changes (100 tenths), so Flat's Vibrato line still states the default "0 6".
  setShapeNumber(wb, ShapeSetting::Vibrato, 1, 100);  // the rate alone
  setShapeNumber(wb, ShapeSetting::Duty, 0, 20);
  const std::size_t lines = recipeLines(wb.recipeText).size();
  rec.clear();
  clickFlatShape(wb);
  const std::vector<std::string> all = recipeLines(wb.recipeText);
  // Only the keywords Flat actually changed get lines, in keyword order. Attack and the others
  // stay unwritten.
  EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(lines), all.end()),
            (std::vector<std::string>{"Vibrato 0 6", "Duty 50"}));
  EXPECT_EQ(wb.panel.vibratoRateTenths, 60);
  EXPECT_EQ(wb.panel.dutyPercent, 50);
  // A single "draw single" shows that the two reset settings cause one rebuild, not one for each.
  EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "draw single"), 1) << ::testing::PrintToString(rec.events);

  // Already flat: nothing to write and nothing to rebuild.
  rec.clear();
  clickFlatShape(wb);
  // The line count is still two more than before the first Flat, so nothing was appended.
  EXPECT_EQ(recipeLines(wb.recipeText).size(), lines + 2);
  EXPECT_TRUE(rec.events.empty()) << ::testing::PrintToString(rec.events);
}

// The chord's notes and each DTMF tone are shaped too: each starts from silence.
TEST_F(ShapeActionsTest, ChordNotesAndDtmfTonesTakeTheShape) {
  // 50 ms is 2205 frames at 44100/s.
  setShapeNumber(wb, ShapeSetting::Attack, 0, 50);
  clickNote(wb, 0);
  clickNote(wb, 4);
  clickBuildChord(wb);
  std::vector<double> s = test::channelSamples(wb.singleBuffer);
  ASSERT_EQ(s.size(), 44100u);
  // The chord is 1 s (44100 frames). Its first 220 frames, inside the attack, stay under a fifth
  // of the level of its second half.
  EXPECT_LT(test::rms(s, 0, 220), test::rms(s, 22050, 44100) * 0.2);

  editDtmfField(wb, "1-2");
  clickDtmfSend(wb);
  s = test::channelSamples(wb.singleBuffer);
  // Key, gap, key: 4410 frames each at 0.1 s. The attack of 0.05 s covers half of each key.
  ASSERT_EQ(s.size(), 3u * 4410u);
  // The keys start at frames 0 and 8820, with the gap in between. Each key's first 220 frames are
  // compared with its frames past the attack, 2205 to 4410.
  for (const std::size_t key : {std::size_t{0}, std::size_t{8820}}) {
    SCOPED_TRACE(key);
    EXPECT_LT(test::rms(s, key, key + 220), test::rms(s, key + 2205, key + 4410) * 0.25);
  }
}

}  // namespace
}  // namespace wobble
