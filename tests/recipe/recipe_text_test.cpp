// How a recipe text breaks into lines and a line into its keyword and argument.

#include "recipe/recipe_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace wobble {
namespace {

struct LinesCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};
void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class RecipeLinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(RecipeLinesTest, SplitsAtLineBreaks) { EXPECT_EQ(recipeLines(GetParam().text), GetParam().lines); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, RecipeLinesTest, ::testing::Values(
    LinesCase{"EmptyTextHasNoLines", "", {}},
    LinesCase{"OneLineWithoutBreak", "Add", {"Add"}},
    LinesCase{"TrailingBreakGivesLastEmptyLine", "Add\n", {"Add", ""}},
    LinesCase{"LoneBreakIsTwoEmptyLines", "\n", {"", ""}},
    LinesCase{"CrBeforeLfIsNotPartOfTheLine", "Frequency 300\r\nAdd\r\n", {"Frequency 300", "Add", ""}},
    LinesCase{"EmptyLinesInsideAreKept", "Add\n\n\nMult", {"Add", "", "", "Mult"}},
    LinesCase{"SpacesAndTabsStayInTheLine", "  Add \t\nMult", {"  Add \t", "Mult"}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct SplitCase {
  const char* name;
  std::string line;
  std::string keyword;
  std::string argument;
};
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitRecipeLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitRecipeLineTest, KeywordAndArgument) {
  const RecipeLine split = splitRecipeLine(GetParam().line);
  EXPECT_EQ(split.keyword, GetParam().keyword);
  EXPECT_EQ(split.argument, GetParam().argument);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lines, SplitRecipeLineTest, ::testing::Values(
    SplitCase{"KeywordAndValue", "Frequency 440", "frequency", "440"},
    SplitCase{"BothLowercased", "Style BuzzSaw", "style", "buzzsaw"},
    SplitCase{"SpacesBeforeValueStripped", "Frequency   440", "frequency", "440"},
    SplitCase{"TrailingSpaceStripped", "BuildChord A B D ", "buildchord", "a b d"},
    SplitCase{"NoSpaceArgumentIsWholeLine", "Add", "add", "add"},
    SplitCase{"NoSpaceEndRecipe", "EndRecipe", "endrecipe", "endrecipe"},
    SplitCase{"EmptyLine", "", "", ""},
    // A tab does not separate: the keyword is the whole line.
    SplitCase{"TabIsNoSeparator", "Frequency\t440", "frequency\t440", "frequency\t440"},
    // Only spaces are stripped, not tabs.
    SplitCase{"TabsAtEndsKept", "Frequency \t440\t ", "frequency", "\t440\t"},
    SplitCase{"LeadingSpaceGivesEmptyKeyword", " Frequency 440", "", "frequency440"},
    SplitCase{"MarkerLineKeyword", "< Demo: 01 >", "<", "demo: 01 >"},
    // Every occurrence of the keyword as written, followed by a space, is removed.
    SplitCase{"KeywordRemovedAgainLater", "Send 12 Send 34", "send", "12 34"},
    SplitCase{"KeywordRemovedInsideAWord", "Send 12Send 3", "send", "123"},
    SplitCase{"KeywordRepeated", "Send Send 1", "send", "1"},
    SplitCase{"KeywordAtEndWithoutSpaceKept", "Send 1 Send", "send", "1 send"},
    SplitCase{"OtherCaseOfKeywordKept", "FREQUENCY 5 frequency 6", "frequency", "5 frequency 6"},
    // The keyword as the end of a longer word, before a space, goes too: "aa " is found at
    // the end of "aaa" and of "aaaa".
    SplitCase{"KeywordAsSuffixOfWords", "aa aaa aaaa ", "aa", "aaa"},
    SplitCase{"KeywordAsSuffixAfterOtherCase", "Send xSEND 1 xSend 2", "send", "xsend 1 x2"},
    SplitCase{"WordShorterThanKeywordKept", "abc ab abc", "abc", "ab abc"},
    SplitCase{"KeywordBetweenDoubleSpaces", "Send  Send 1", "send", "1"},
    SplitCase{"KeywordWithSpaceAtEndRemoved", "Send 1 Send ", "send", "1"},
    SplitCase{"KeywordHoldingATab", "Add\tAdd Add Add\tAdd 1", "add\tadd", "add 1"},
    SplitCase{"TabBeforeKeywordIsPartOfTheWord", "Send \tSend 1", "send", "\t1"},
    SplitCase{"OnlyKeywordAndSpaces", "Reset   ", "reset", ""},
    SplitCase{"OnlySpaces", "   ", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// The rule exactly as worded, one position at a time: at each position either the
// keyword and a space start there and are dropped, or one byte is kept.
RecipeLine splitByTheWording(const std::string& line) {
  const std::string keyword = line.substr(0, line.find(' '));
  const std::string pattern = keyword + " ";
  std::string kept;
  for (std::size_t pos = 0; pos < line.size();) {
    if (line.compare(pos, pattern.size(), pattern) == 0) {
      pos += pattern.size();
    } else {
      kept += line[pos++];
    }
  }
  const std::size_t first = kept.find_first_not_of(' ');
  const std::string stripped =
      first == std::string::npos ? std::string() : kept.substr(first, kept.find_last_not_of(' ') - first + 1);
  return {toLowerAscii(keyword), toLowerAscii(stripped)};
}

// Short lines of few letters make repeated keywords, keywords inside words and runs of
// spaces common; every one must split as the wording says.
TEST(SplitRecipeLine, AgreesWithTheWordingOnManyShortLines) {
  std::mt19937 random(20240611);
  const std::string alphabet = "aAb \t";
  std::uniform_int_distribution<std::size_t> length(0, 14);
  std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
  for (int i = 0; i < 50000; ++i) {
    std::string line;
    for (std::size_t n = length(random); n > 0; --n) line += alphabet[letter(random)];
    const RecipeLine expected = splitByTheWording(line);
    const RecipeLine split = splitRecipeLine(line);
    ASSERT_EQ(split.keyword, expected.keyword) << '"' << line << '"';
    ASSERT_EQ(split.argument, expected.argument) << '"' << line << '"';
  }
}

}  // namespace
}  // namespace wobble
