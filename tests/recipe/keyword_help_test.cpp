// The hint over a keyword in the recipe editor: what its line takes, from the keyword tables.

#include "recipe/keyword_help.h"

#include <gtest/gtest.h>

#include "recipe/number_rules.h"
#include "recipe/recipe_keywords.h"
#include "recipe/recipe_text.h"

namespace wobble {
namespace {

TEST(KeywordHelpTest, NamesWhatALineTakes) {
  struct Row {
    const char* keyword;
    int sampleRate;
    const char* help;
  };
  // clang-format off
  const Row rows[] = {
      {"lowpass", 44100, "LowPass\nCutoff [Hz]: 20 to 22049, a semitone a step (Shift: a cent)\n"
                         "Q: 0.5 to 10, 0.707 when left out, 0.1 a step (Shift: 0.001)"},
      {"Frequency", 11025, "Frequency\nFrequency [Hz]: 20 to 5511, a semitone a step (Shift: a cent)"},
      {"VIBRATO", 44100, "Vibrato\nVibrato depth [cents]: 0 to 1200, 5 % a step, at least 1\n"
                         "Vibrato rate [Hz]: 0.1 to 50, kept when left out, 5 % a step, at least 0.1"},
      {"Loudness", 44100, "Loudness\nLoudness [LUFS]: -40 to -6, 1 a step (Shift: 0.1)"},
      {"Seed", 44100, "Seed\nSeed: 0 to 999999999999999999, 1 a step"},
      {"sweep", 44100, "Sweep\nOn or Off"},
      {"Style", 44100, "Style\nsine, saw, BuzzSaw, square, triangle, chunosta, organ, noise, guidedNoise"},
      {"BuildChord", 44100, "BuildChord\nnotes: A, A#, B, C, C#, D, D#, E, F, F#, G, G#"},
      {"Trim", 44100, "Trim\nno argument"},
      {"Frequncy", 44100, ""},
  };
  // clang-format on
  for (const Row& row : rows) EXPECT_EQ(keywordHelp(row.keyword, row.sampleRate), row.help) << row.keyword;
}

// The keywords said to take numbers are those with rules for them, so no hint misses its
// ranges and no rule goes unused.
TEST(KeywordHelpTest, EveryKeywordOfNumbersHasItsRules) {
  const std::vector<KeywordRules> rules = numberRules(44100);
  for (const RecipeKeyword& keyword : kRecipeKeywords) {
    const KeywordRules* row = findNumberRules(rules, keyword.word);
    EXPECT_EQ(keyword.argument == RecipeArgument::Numbers, row != nullptr && row->count() > 0) << keyword.word;
  }
  for (const KeywordRules& row : rules) EXPECT_NE(findRecipeKeyword(toLowerAscii(row.word)), nullptr);
}

}  // namespace
}  // namespace wobble
