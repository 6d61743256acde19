// How a recipe text breaks into lines and a line into its keyword and argument.

#include "recipe/recipe_text.h"

#include <gtest/gtest.h>

#include <ostream>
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

TEST_P(RecipeLinesTest, SplitsAtLineBreaks) {
  EXPECT_EQ(recipeLines(GetParam().text), GetParam().lines);
}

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
    SplitCase{"OtherCaseOfKeywordKept", "FREQUENCY 5 frequency 6", "frequency", "5 frequency 6"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace wobble
