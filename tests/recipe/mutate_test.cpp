// Mutate: numbers move a little within their ranges, keywords and lines stay, only the
// chosen lines change, and mutating again and again keeps wandering.

#include "recipe/mutate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "recipe/recipe_text.h"
#include "recipe/run_recipe.h"
#include "recipe/surprise.h"
#include "support/recording_observer.h"
#include "support/run_program.h"
#include "support/test_paths.h"
#include "workbench/effect_settings.h"
#include "workbench/shape_settings.h"
#include "workbench/workbench.h"

namespace wobble {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

std::string keywordOf(const std::string& line) { return line.substr(0, line.find(' ')); }

int warningsOf(const std::string& recipe) {
  test::RecordingObserver rec;
  Workbench wb;
  wb.observer = &rec;
  wb.noise = NoiseGenerator(7);
  startUpBuffers(wb);
  wb.recipeText = recipe;
  runRecipe(wb);
  return static_cast<int>(
      std::count_if(rec.events.begin(), rec.events.end(), [](const std::string& e) { return e.starts_with("warn"); }));
}

// The numbers of the first line with `keyword`, read as plain decimals.
std::vector<double> numbersOf(const std::string& recipe, const std::string& keyword) {
  for (const std::string& line : linesOf(recipe)) {
    if (keywordOf(line) != keyword) continue;
    std::vector<double> numbers;
    std::size_t at = line.find(' ');
    while (at != std::string::npos) {
      const std::size_t end = line.find(' ', at + 1);
      double value = 0.0;
      EXPECT_TRUE(readPlainNumber(line.substr(at + 1, end == std::string::npos ? end : end - at - 1), value)) << line;
      numbers.push_back(value);
      at = end;
    }
    return numbers;
  }
  ADD_FAILURE() << "no " << keyword << " line in\n" << recipe;
  return {};
}

TEST(MutateTest, KeepsEveryKeywordAndLineAndTheRecipeStillRunsCleanly) {
  for (const SurpriseKindRow& row : kSurpriseKinds) {
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
      const std::string recipe = surpriseRecipe(row.kind, seed);
      const std::string mutated = mutateRecipe(recipe, seed * 31);
      SCOPED_TRACE(recipe + "----\n" + mutated);
      EXPECT_NE(mutated, recipe);
      const std::vector<std::string> before = linesOf(recipe);
      const std::vector<std::string> after = linesOf(mutated);
      ASSERT_EQ(after.size(), before.size());
      for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(keywordOf(after[i]), keywordOf(before[i]));
        // Lines with nothing to move stay as they were.
        const std::string keyword = keywordOf(before[i]);
        if (before[i].starts_with("<") || keyword == "Add" || keyword == "Append" || keyword == "Send" ||
            keyword == "BuildChord" || keyword == "Sweep" || keyword == "BuildWaveform") {
          EXPECT_EQ(after[i], before[i]);
        }
      }
      EXPECT_EQ(warningsOf(mutated), 0);
    }
  }
}

TEST(MutateTest, OnlyTheChosenLinesChange) {
  const std::string recipe =
      "< lines 3 and 4 move >\n"
      "Style Square\n"
      "Frequency 660\n"
      "Duration 2.5\n"
      "Amplitude 40\n"
      "Attack 0.01\n"
      "BuildWaveform\n"
      "Add\n"
      "LowPass 2000 0.707\n"
      "Normalize 90\n";
  const std::vector<std::string> before = linesOf(recipe);
  int changedThird = 0;
  int changedFourth = 0;
  for (std::uint64_t seed = 1; seed <= 100; ++seed) {
    const std::vector<std::string> after = linesOf(mutateRecipe(recipe, seed, {3, 4}));
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (i != 2 && i != 3) {
        EXPECT_EQ(after[i], before[i]) << "seed " << seed;
      }
    }
    changedThird += after[2] != before[2] ? 1 : 0;
    changedFourth += after[3] != before[3] ? 1 : 0;
    // One of the two moves every time.
    EXPECT_TRUE(after[2] != before[2] || after[3] != before[3]) << "seed " << seed;
  }
  // Each about half the time.
  EXPECT_GT(changedThird, 30);
  EXPECT_GT(changedFourth, 30);
  // Lines past the end, or a range that holds no number, change nothing.
  EXPECT_EQ(mutateRecipe(recipe, 5, {20, 30}), recipe);
  EXPECT_EQ(mutateRecipe(recipe, 5, {7, 8}), recipe);
}

struct KeptCase {
  const char* name;
  std::string recipe;
};

void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

class MutateKeepsTest : public ::testing::TestWithParam<KeptCase> {};

// Lines the interpreter would refuse or that hold no number the mutation may move are the
// same after a hundred mutations.
TEST_P(MutateKeepsTest, LeavesTheLineAlone) {
  const std::string recipe = GetParam().recipe + "\nFrequency 440";
  for (std::uint64_t seed = 1; seed <= 100; ++seed) {
    const std::string mutated = mutateRecipe(recipe, seed);
    EXPECT_EQ(linesOf(mutated)[0], GetParam().recipe) << "seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MutateKeepsTest,
    ::testing::Values(KeptCase{"Comment", "< Frequency 440 >"}, KeptCase{"LeadingSpace", " Frequency 440"},
                      KeptCase{"NotANumber", "Attack fast"}, KeptCase{"TrailingText", "Frequency 440hz"},
                      KeptCase{"Exponent", "Duration 1e0"}, KeptCase{"OutOfRange", "LowPass 30000"},
                      KeptCase{"TooManyNumbers", "Sustain 50 50"}, KeptCase{"Dtmf", "Send 555-0199"},
                      KeptCase{"Chord", "BuildChord A C# E"}, KeptCase{"Switch", "Sweep On"},
                      KeptCase{"ZeroAttack", "Attack 0"}, KeptCase{"ZeroLevel", "Amplitude 0"},
                      KeptCase{"NoStep", "PitchStep 0 0.1"}, KeptCase{"UnknownKeyword", "Loudness 40"},
                      KeptCase{"Trim", "Trim"}, KeptCase{"LoudnessTarget", "Loudness -20"},
                      // A pitch step's interval moves with the tone's frequencies, not by
                      // itself; times whose unit is coarser than a time's largest move, 4.4 %,
                      // stay rather than jump.
                      KeptCase{"PitchStepInterval", "PitchStep 5"}, KeptCase{"TenthsOfASecond", "Duration 0.5"},
                      KeptCase{"ShortestDtmfTone", "DTMFduration 0.1"}, KeptCase{"LongestDtmfTone", "DTMFduration 1"},
                      KeptCase{"MillisecondAttack", "Attack 0.001"}, KeptCase{"UnreadSeed", "Seed 7.5"}),
    [](const ::testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

TEST(MutateTest, KeepsTheKeywordAsWrittenTheLineEndsAndAPitchStepsDirection) {
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    const std::string mutated = mutateRecipe("pitchstep -5 0.1\r\nPITCHSTEP 3\r\nfreqstop 880\r\n", seed);
    const std::vector<std::string> lines = linesOf(mutated);
    ASSERT_EQ(lines.size(), 4u) << mutated;
    EXPECT_TRUE(lines[0].starts_with("pitchstep -")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("PITCHSTEP ") && lines[1][10] != '-') << lines[1];
    EXPECT_TRUE(lines[2].starts_with("freqstop ")) << lines[2];
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(lines[static_cast<std::size_t>(i)].ends_with("\r")) << mutated;
    EXPECT_EQ(lines[3], "");
  }
}

TEST(MutateTest, TheSameSeedGivesTheSameTextAndSeedsDiffer) {
  const std::string recipe = surpriseRecipe(SurpriseKind::Chime, 3);
  EXPECT_EQ(mutateRecipe(recipe, 11), mutateRecipe(recipe, 11));
  int differ = 0;
  for (std::uint64_t seed = 1; seed <= 50; ++seed)
    differ += mutateRecipe(recipe, seed) != mutateRecipe(recipe, seed + 50) ? 1 : 0;
  EXPECT_GE(differ, 48);
}

double spread(const std::vector<double>& values) {
  const double mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
  double squares = 0.0;
  for (double v : values) squares += (v - mean) * (v - mean);
  return std::sqrt(squares / static_cast<double>(values.size()));
}

// A thousand mutations in a row: every number stays within its range, and the frequency
// keeps moving over octaves instead of settling anywhere.
TEST(MutateTest, AThousandMutationsInARowKeepWanderingWithinTheRanges) {
  std::string recipe =
      "Frequency 440\n"
      "Duration 1\n"
      "Attack 0.05\n"
      "Sustain 60\n"
      "BuildWaveform\n"
      "Add\n"
      "LowPass 1200 0.707\n"
      "Echo 0.25 40\n";
  std::vector<double> octaves;
  std::vector<double> cutoffOctaves;
  for (std::uint64_t seed = 1; seed <= 1000; ++seed) {
    recipe = mutateRecipe(recipe, seed);
    const double hz = numbersOf(recipe, "Frequency").at(0);
    ASSERT_GE(hz, 20.0);
    ASSERT_LE(hz, 22049.0);
    octaves.push_back(std::log2(hz / 440.0));
    const double duration = numbersOf(recipe, "Duration").at(0);
    ASSERT_GE(duration, 0.1);
    ASSERT_LE(duration, 10.0);
    const double attack = numbersOf(recipe, "Attack").at(0);
    ASSERT_GE(attack, 0.001);
    ASSERT_LE(attack, 10.0);
    const double sustain = numbersOf(recipe, "Sustain").at(0);
    ASSERT_GE(sustain, 1.0);
    ASSERT_LE(sustain, 100.0);
    const std::vector<double> lowPass = numbersOf(recipe, "LowPass");
    ASSERT_GE(lowPass.at(0), 20.0);
    ASSERT_LE(lowPass.at(0), 22049.0);
    ASSERT_GE(lowPass.at(1), 0.5);
    ASSERT_LE(lowPass.at(1), 10.0);
    cutoffOctaves.push_back(std::log2(lowPass.at(0)));
    const std::vector<double> echo = numbersOf(recipe, "Echo");
    ASSERT_GE(echo.at(0), 0.01);
    ASSERT_LE(echo.at(0), 2.0);
    ASSERT_GE(echo.at(1), 1.0);
    ASSERT_LE(echo.at(1), 90.0);
  }
  EXPECT_EQ(warningsOf(recipe), 0);
  // About 0.05 octave a press on average (two semitones at most, at half the presses), in
  // either direction alike: over a thousand presses the frequency and the cutoff cover
  // octaves, and the frequency is still spread widely over the last two hundred.
  const auto [low, high] = std::minmax_element(octaves.begin(), octaves.end());
  EXPECT_GE(*high - *low, 2.0);
  EXPECT_GE(spread(std::vector<double>(octaves.end() - 200, octaves.end())), 0.3);
  const auto [lowCutoff, highCutoff] = std::minmax_element(cutoffOctaves.begin(), cutoffOctaves.end());
  EXPECT_GE(*highCutoff - *lowCutoff, 2.0);
}

// At an end of its range a number comes back from it instead of sticking there.
TEST(MutateTest, NumbersAtTheEndsOfTheirRangesMoveBackIn) {
  std::string recipe = "Frequency 20\nDuration 10\nSustain 100\nDuty 99\nCrush 1 16\n";
  std::vector<double> hz;
  std::vector<double> tenths;
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    recipe = mutateRecipe(recipe, seed);
    hz.push_back(numbersOf(recipe, "Frequency").at(0));
    tenths.push_back(numbersOf(recipe, "Duration").at(0));
    EXPECT_LE(numbersOf(recipe, "Duty").at(0), 99.0);
    EXPECT_GE(numbersOf(recipe, "Crush").at(0), 1.0);
    EXPECT_LE(numbersOf(recipe, "Crush").at(1), 16.0);
  }
  EXPECT_GE(*std::min_element(hz.begin(), hz.end()), 20.0);
  EXPECT_GE(*std::max_element(hz.begin(), hz.end()), 80.0);
  EXPECT_LE(*std::max_element(tenths.begin(), tenths.end()), 10.0);
  EXPECT_LE(*std::min_element(tenths.begin(), tenths.end()), 8.0);
}

// A number alone in the chosen lines moves every time, even at the end of its range.
TEST(MutateTest, ALoneNumberAtTheEndOfItsRangeMovesEveryTime) {
  for (const std::string line :
       {"Duration 10", "Frequency 20", "Frequency 22049", "Crush 1", "Normalize 100", "Attack 10", "Echo 2 90",
        "Duty 1", "Sustain 100", "Seed 0", "Seed 999999999999999999"}) {
    for (std::uint64_t seed = 1; seed <= 100; ++seed) {
      EXPECT_NE(mutateRecipe("Add\n" + line, seed, {2, 2}), "Add\n" + line) << line << ", seed " << seed;
    }
  }
}

// One press keeps a sound's character: the tone's frequencies all move by one shared ratio
// of at most two semitones, so a sweep's and an arpeggio's direction and intervals stay
// (to the whole hertz each is written in); a filter's cutoff moves by two semitones at
// most, and what sets the length (times, the sustain level, an echo's share) by at most
// 2^(3/48), 4.4 %.
TEST(MutateTest, APressMovesTheFrequenciesTogetherAndTimesByASmallShare) {
  const std::string recipe =
      "Frequency 300\nSweep On\nFreqStop 1200\nDuration 3\nAttack 0.2\nDecay 0.5\nSustain 40\nRelease 1\n"
      "PitchStep 7 1.5\nBuildWaveform\nAdd\nSweep Off\nFrequency 450\nAppend\nFrequency 600\nAppend\n"
      "Echo 0.8 30\nLowPass 5000\n";
  const std::vector<std::string> before = linesOf(recipe);
  const double twoSemitones = std::pow(2.0, 2.0 / 12.0);
  const double timeShare = std::pow(2.0, kLengthReach / 48.0);
  int pitchMoves = 0;
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    const std::vector<std::string> after = linesOf(mutateRecipe(recipe, seed));
    ASSERT_EQ(after.size(), before.size());
    std::vector<double> ratios;  // of each frequency
    for (std::size_t i = 0; i < before.size(); ++i) {
      const std::string keyword = keywordOf(before[i]);
      if (before[i] == after[i] || keyword == "Style") continue;
      const std::vector<double> from = numbersOf(before[i], keyword);
      const std::vector<double> to = numbersOf(after[i], keyword);
      ASSERT_EQ(from.size(), to.size());
      for (std::size_t n = 0; n < from.size(); ++n) {
        if (to[n] == from[n]) continue;
        const double ratio = to[n] / from[n];
        const std::string what = before[i] + " -> " + after[i] + ", seed " + std::to_string(seed);
        if (keyword == "Frequency" || keyword == "FreqStop") {
          ratios.push_back(ratio);
          EXPECT_LE(std::max(ratio, 1.0 / ratio), twoSemitones) << what;
        } else if (keyword == "LowPass") {
          EXPECT_LE(std::max(ratio, 1.0 / ratio), twoSemitones) << what;
        } else if (keyword == "PitchStep" && n == 0) {
          ADD_FAILURE() << "the interval moved: " << what;
        } else {
          EXPECT_LE(std::max(ratio, 1.0 / ratio), timeShare) << what;
        }
      }
    }
    if (ratios.empty()) continue;
    ++pitchMoves;
    // All four frequencies moved, by one ratio to within the half hertz of their rounding.
    ASSERT_EQ(ratios.size(), 4u) << "seed " << seed;
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    EXPECT_LT(*high - *low, 1.0 / 300.0) << "seed " << seed;
  }
  // About half the presses move the pitch.
  EXPECT_GT(pitchMoves, 100);
  EXPECT_LT(pitchMoves, 200);
}

// Mutate may give a Seed line another number, another variation of the noise: a step of
// at most 99 either way, within the range a Seed line takes.
TEST(MutateTest, ASeedLineTakesANearbySeed) {
  std::set<double> seen;
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    const std::string moved = mutateRecipe("Seed 500\nSeed 007\n", seed);
    const std::vector<std::string> lines = linesOf(moved);
    ASSERT_EQ(lines.size(), 3u) << moved;
    const double first = numbersOf(lines[0], "Seed").at(0);
    EXPECT_LE(std::abs(first - 500), 99.0) << moved;
    seen.insert(first);
    if (lines[1] != "Seed 007") {
      EXPECT_GE(numbersOf(lines[1], "Seed").at(0), 0.0) << moved;
      EXPECT_LE(numbersOf(lines[1], "Seed").at(0), 106.0) << moved;
    }
    EXPECT_EQ(warningsOf(moved), 0) << moved;
  }
  EXPECT_GT(seen.size(), 50u);
}

// The filters' cutoff stays under half the rate the recipe is made at.
TEST(MutateTest, ACutoffStaysBelowHalfTheRate) {
  std::string recipe = "LowPass 2700\n";
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    recipe = mutateRecipe(recipe, seed, {}, 5513);
    EXPECT_LE(numbersOf(recipe, "LowPass").at(0), 2756.0);
  }
}

// Every shape keyword's and every effect's line, its numbers switched on and within range,
// moves at each of many seeds: each row's rule moves its numbers, and no rule leaves the
// mutation drawing for ever.
TEST(MutateTest, EveryShapeAndEffectRowsNumbersMove) {
  std::vector<std::string> lines;
  for (const ShapeKeyword& keyword : kShapeKeywords) {
    PanelState panel;
    for (int i = 0; i < keyword.count; ++i) {
      const ShapeNumber& number = keyword.numbers[static_cast<std::size_t>(i)];
      panel.*number.member = std::max(1, number.min + (number.max - number.min) * 3 / 4);
    }
    lines.push_back(shapeLine(keyword, panel));
  }
  for (const EffectKeyword& keyword : kEffectKeywords) {
    // Loudness alone is kept: it is a level sounds share.
    if (keyword.count > 0 && keyword.numbers[0].walk.walk() != Walk::Kept)
      lines.push_back(effectLine(initialEffectSettings(keyword.effect)));
  }
  ASSERT_GT(lines.size(), kShapeKeywords.size());
  for (const std::string& line : lines) {
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
      const std::string moved = mutateRecipe(line + "\n", seed);
      EXPECT_NE(moved, line + "\n") << line << ", seed " << seed;
      EXPECT_EQ(warningsOf(moved), 0) << moved;
    }
  }
}

// A recipe with every keyword whose numbers move gives, seed by seed, the very text it
// gave when the walks were first tuned: a row whose rule changes (a walk, a reach, a
// range) fails here.
TEST(MutateTest, EachSeedGivesTheTextItAlwaysGave) {
  const std::string folder = std::string(test::kFixturesFolder) + "/mutate/";
  const std::string recipe = test::readFileBytes(folder + "every_keyword.apr");
  std::string mutated;
  for (std::uint64_t seed = 1; seed <= 32; ++seed) {
    mutated += "== seed " + std::to_string(seed) + "\n" + mutateRecipe(recipe, seed);
  }
  EXPECT_EQ(mutated, test::readFileBytes(folder + "every_keyword.mutated"));
}

// A long recipe handed out in pieces as it is made (as the command line writes it) is the
// very text the whole is: with every keyword, CR line ends, and a range of lines that starts
// and ends inside pieces. A writer that fails stops the work at once.
TEST(MutateTest, InPiecesTheSameTextAsWhole) {
  const std::string folder = std::string(test::kFixturesFolder) + "/mutate/";
  const std::string unit = test::readFileBytes(folder + "every_keyword.apr");
  std::string recipe;
  for (int i = 0; recipe.size() < 300000; ++i) recipe += i % 3 == 0 ? unit : "Frequency 440\r\nStyle saw\n" + unit;
  const int lineCount = static_cast<int>(std::count(recipe.begin(), recipe.end(), '\n')) + 1;
  for (const RecipeLineRange lines : {RecipeLineRange{}, RecipeLineRange{lineCount / 3, 2 * lineCount / 3}}) {
    for (std::uint64_t seed : {1u, 7u}) {
      std::string joined;
      int pieces = 0;
      EXPECT_TRUE(mutateRecipe(recipe, seed, lines, 44100, [&](std::string_view piece) {
        joined += piece;
        ++pieces;
        return true;
      }));
      EXPECT_GT(pieces, 3);
      EXPECT_EQ(joined, mutateRecipe(recipe, seed, lines, 44100)) << seed;
    }
  }
  int calls = 0;
  EXPECT_FALSE(mutateRecipe(recipe, 1, {}, 44100, [&](std::string_view) { return ++calls > 1 ? false : true; }));
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace wobble
