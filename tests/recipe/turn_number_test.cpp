// Alt+Up and Alt+Down in the recipe editor: the number under the cursor moves by its
// keyword's step, stays within its range, and is written so the interpreter reads it back.
// Expected numbers are worked out by hand: a semitone is 2^(1/12) = 1.0594631, a cent
// 2^(1/1200) = 1.0005778, a share a twentieth of the value (halves to even), at least one
// unit.

#include "recipe/turn_number.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "recipe/number_rules.h"
#include "recipe/run_recipe.h"
#include "support/recording_observer.h"
#include "workbench/workbench.h"

namespace wobble {
namespace {

struct TurnCase {
  const char* name;
  const char* line;  // "|" marks the text cursor
  bool up;
  bool fine;
  const char* turned;  // the line after the turn; empty when nothing moves
  int sampleRate = 44100;
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

std::string applied(const std::string& line, const TurnedNumber& turned) {
  return line.substr(0, turned.start) + turned.text + line.substr(turned.start + turned.length);
}

class TurnNumberTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnNumberTest, MovesTheNumberUnderTheCursor) {
  const TurnCase& c = GetParam();
  std::string line = c.line;
  const std::size_t column = line.find('|');
  ASSERT_NE(column, std::string::npos);
  line.erase(column, 1);
  const std::optional<TurnedNumber> turned = turnNumber(line, column, c.up, c.fine, c.sampleRate);
  if (std::string(c.turned).empty()) {
    EXPECT_FALSE(turned.has_value()) << applied(line, *turned);
    return;
  }
  ASSERT_TRUE(turned.has_value());
  EXPECT_EQ(applied(line, *turned), c.turned);
}

// clang-format off
const TurnCase kTurnCases[] = {
    // A frequency by a semitone in the decimals it was written with, by a cent in hundredths.
    {"frequency up a semitone", "Frequency 440|", true, false, "Frequency 466"},
    {"frequency down a semitone", "Frequency |440", false, false, "Frequency 415"},
    {"frequency up a cent", "Frequency 4|40", true, true, "Frequency 440.25"},
    {"a cent back down", "Frequency 440.25|", false, true, "Frequency 440"},
    {"one decimal kept", "FreqStop 880.5|", true, false, "FreqStop 932.9"},
    {"keyword in any case", "frequency 440|", true, false, "frequency 466"},
    {"frequency clamped at the top", "Frequency 22000|", true, false, "Frequency 22049"},
    {"frequency at the top", "Frequency 22049|", true, false, ""},
    {"frequency clamped at the bottom", "Frequency 21|", false, false, "Frequency 20"},
    {"frequency at the bottom", "Frequency 20|", false, true, ""},
    {"top follows the rate", "Frequency 5400|", true, false, "Frequency 5511", 11025},
    // A cutoff is held in whole hertz: a cent moves it by one.
    {"cutoff up a semitone", "LowPass 1200| 0.707", true, false, "LowPass 1271 0.707"},
    {"cutoff up a cent", "HighPass 20|", true, true, "HighPass 21"},
    // Times by a share, at least one unit; with Shift by one unit.
    {"duration in tenths", "Duration 1.0|", true, false, "Duration 1.1"},
    {"duration at its least", "Duration 0.1|", false, false, ""},
    {"attack by a share", "Attack 0.2|", true, false, "Attack 0.21"},
    {"attack by a millisecond", "Attack 0.2|", true, true, "Attack 0.201"},
    {"attack off, up", "Attack 0|", true, false, "Attack 0.001"},
    {"release at its most", "Release 10|", true, false, ""},
    {"echo delay, a share of 250 ms", "Echo 0.25| 40", true, false, "Echo 0.262 40"},
    {"vibrato rate in tenths", "Vibrato 30 6|", true, false, "Vibrato 30 6.3"},
    {"tone length at its least", "DTMFduration 0.1|", false, false, ""},
    // Percents, bits, samples, semitones and the seed by one; a Q by a tenth; loudness by one LU.
    {"echo repeat percent", "Echo 0.25 |40", true, false, "Echo 0.25 41"},
    {"amplitude at its most", "Amplitude 100|", true, false, ""},
    {"sustain down", "Sustain 60|", false, false, "Sustain 59"},
    {"q up a tenth", "LowPass 1200 0.707|", true, false, "LowPass 1200 0.807"},
    {"q clamped at the bottom", "LowPass 1200 0.55|", false, false, "LowPass 1200 0.5"},
    {"q clamped at the top", "HighPass 300 9.95|", true, false, "HighPass 300 10"},
    {"bits up", "Crush 4| 2", true, false, "Crush 5 2"},
    {"bits at their most", "Crush 15| 2", true, false, ""},
    {"hold at its least", "Crush 4 1|", false, false, ""},
    {"pitch step at its least", "PitchStep -24| 0.1", false, false, ""},
    {"pitch step up", "PitchStep -24| 0.1", true, false, "PitchStep -23 0.1"},
    {"loudness up one LU", "Loudness -16|", true, false, "Loudness -15"},
    {"loudness at its most", "Loudness -6|", true, false, ""},
    {"seed up", "Seed 7|", true, false, "Seed 8"},
    {"seed at its most", "Seed 999999999999999999|", true, false, ""},
    // Nothing under the cursor, or nothing that is a number of this keyword.
    {"cursor on the keyword", "Freq|uency 440", true, false, ""},
    {"cursor on the blanks", "Frequency | 440", true, false, ""},
    {"a third number", "LowPass 1200 0.707 3|", true, false, ""},
    {"comment line", "< Frequency 440| >", true, false, ""},
    {"unknown keyword", "Frequncy 440|", true, false, ""},
    {"keyword without numbers", "Send 555|-0199", true, false, ""},
    {"not a plain number", "Frequency 440Hz|", true, false, ""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, TurnNumberTest, ::testing::ValuesIn(kTurnCases),
                         [](const ::testing::TestParamInfo<TurnCase>& info) {
                           std::string name = info.param.name;
                           std::replace_if(
                               name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                           return name;
                         });

int warningsOf(const std::string& recipe) {
  test::RecordingObserver rec;
  Workbench wb;
  wb.observer = &rec;
  startUpBuffers(wb);
  wb.recipeText = recipe;
  runRecipe(wb);
  return static_cast<int>(
      std::count_if(rec.events.begin(), rec.events.end(), [](const std::string& e) { return e.starts_with("warn"); }));
}

// Every number of every keyword, from the ends of its range and its middle, both ways and
// both fine and coarse: what is written lies within the range, moved the way asked, in no
// more decimals than the interpreter holds (so it reads back the very number shown), and
// the line runs without a warning.
TEST(TurnNumberSweepTest, EveryNumberTurnsWithinItsRangeAndReadsBack) {
  for (const KeywordRules& row : numberRules(44100)) {
    for (int i = 0; i < row.count(); ++i) {
      const NumberRule& rule = *row.numbers[static_cast<std::size_t>(i)];
      for (const std::int64_t start : {rule.min, (rule.min + rule.max) / 2, rule.max}) {
        // Both numbers written, each at `start` of its own range for the one turned.
        std::string line(row.word);
        std::size_t column = 0;
        for (int j = 0; j < row.count(); ++j) {
          const NumberRule& r = *row.numbers[static_cast<std::size_t>(j)];
          const std::int64_t units = j == i ? start : r.min;
          line += ' ';
          line += r.digitsOnly ? std::to_string(units) : unitsText(static_cast<int>(units), r.unitsPerRecipeUnit);
          if (j == i) column = line.size();
        }
        for (const bool up : {true, false}) {
          for (const bool fine : {true, false}) {
            const std::string what = line + (up ? " up" : " down") + (fine ? " fine" : "");
            const std::optional<TurnedNumber> turned = turnNumber(line, column, up, fine, 44100);
            const bool atEnd = up ? start == rule.max : start == rule.min;
            ASSERT_EQ(turned.has_value(), !atEnd) << what;
            if (!turned) continue;
            EXPECT_EQ(turned->keyword, row.word) << what;
            EXPECT_EQ(turned->index, i) << what;
            if (rule.digitsOnly) {
              // Too many digits for a double to tell apart: compared as whole numbers.
              const std::int64_t seed = std::stoll(turned->text);
              EXPECT_EQ(seed, start + (up ? 1 : -1)) << what << ": " << turned->text;
              EXPECT_EQ(warningsOf(applied(line, *turned) + "\n"), 0) << what << ": " << turned->text;
              continue;
            }
            double value = 0.0;
            ASSERT_TRUE(readPlainNumber(turned->text, value)) << what << ": " << turned->text;
            const double startValue = static_cast<double>(start) / rule.unitsPerRecipeUnit;
            EXPECT_TRUE(up ? value > startValue : value < startValue) << what << ": " << turned->text;
            EXPECT_GE(value * rule.unitsPerRecipeUnit, static_cast<double>(rule.min)) << what;
            EXPECT_LE(value * rule.unitsPerRecipeUnit, static_cast<double>(rule.max)) << what;
            if (rule.turn.turn() != Turn::Semitone) {
              int units = 0;
              ASSERT_TRUE(wholeUnitsWithin(value, rule.unitsPerRecipeUnit, static_cast<int>(rule.min),
                                           static_cast<int>(rule.max), units));
              EXPECT_EQ(unitsText(units, rule.unitsPerRecipeUnit), turned->text) << what;
            }
            EXPECT_EQ(warningsOf(applied(line, *turned) + "\n"), 0) << what << ": " << turned->text;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace wobble
