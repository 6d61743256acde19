// The values the bash completion offers and the manual page names for render's options are
// the ones the program takes: the demo numbers, the sample rates, the file formats, the
// channel counts, the sample widths and the seed's range; and the kinds of `surprise`. The
// manual page's and the help page's lists of recipe keywords, shape settings, effects and
// kinds are the tables' rows, in their order. A demo, a rate, a kind, a keyword or an
// effect added to the program and forgotten in any of them fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_options.h"
#include "audio/file_format.h"
#include "core/output_format.h"
#include "recipe/recipe_keywords.h"
#include "recipe/surprise.h"
#include "support/run_program.h"
#include "support/test_paths.h"
#include "workbench/effect_settings.h"
#include "workbench/operations.h"
#include "workbench/shape_settings.h"

namespace wobble {
namespace {

const std::string kCompletion = std::string(test::kSourceTree) + "/packaging/wobbletone.bash-completion";
const std::string kManualPage = std::string(test::kSourceTree) + "/packaging/wobbletone.1";
const std::string kHelpPage = std::string(test::kSourceTree) + "/resources/Rivazovezo_Vezo.html";

std::vector<std::string> split(const std::string& text, const std::regex& separator) {
  std::vector<std::string> parts(std::sregex_token_iterator(text.begin(), text.end(), separator, -1),
                                 std::sregex_token_iterator());
  std::erase(parts, "");
  return parts;
}

std::vector<std::string> sorted(std::vector<std::string> words) {
  std::sort(words.begin(), words.end());
  return words;
}

std::vector<std::string> numbersIn(WholeNumberRange range) {
  std::vector<std::string> numbers;
  for (long long n = range.lowest; n <= range.highest; ++n) numbers.push_back(std::to_string(n));
  return numbers;
}

template <typename Table, typename Word>
std::vector<std::string> wordsOf(const Table& table, Word word) {
  std::vector<std::string> words;
  for (const auto& row : table) words.emplace_back(word(row));
  return words;
}

std::vector<std::string> rateTexts() {
  return wordsOf(kSampleRates, [](const auto& r) { return r.text; });
}
std::vector<std::string> formatWords() {
  return wordsOf(kFileFormats, [](const auto& f) { return f.word; });
}
std::vector<std::string> channelWords() {
  return wordsOf(kChannelChoices, [](const auto& c) { return c.word; });
}
std::vector<std::string> bitWords() {
  return wordsOf(kBitChoices, [](const auto& c) { return c.word; });
}

// What the completion offers for `wobbletone render OPTION <Tab>`, one word a line.
std::vector<std::string> completionOffers(const std::string& option) {
  const test::ProgramRun run = test::runProgram(
      "bash", {"-c",
               "source \"$0\" && COMP_WORDS=(wobbletone render \"$1\" '') && COMP_CWORD=3 && _wobbletone && "
               "printf '%s\\n' \"${COMPREPLY[@]}\"",
               kCompletion, option});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  return split(run.out, std::regex("\n"));
}

TEST(DocumentedValuesTest, CompletionOffersWhatTheProgramTakes) {
  const std::pair<std::string, std::vector<std::string>> options[] = {
      {"--demo", numbersIn(kDemoNumbers)}, {"--rate", rateTexts()}, {"--format", formatWords()},
      {"--channels", channelWords()},      {"--bits", bitWords()},
  };
  for (const auto& [option, values] : options) {
    SCOPED_TRACE(option);
    EXPECT_EQ(sorted(completionOffers(option)), sorted(values));
  }
}

// `wobbletone surprise <Tab>`: the kinds of sound the program makes.
TEST(DocumentedValuesTest, CompletionOffersTheKindsOfSurprise) {
  const test::ProgramRun run = test::runProgram(
      "bash", {"-c",
               "source \"$0\" && COMP_WORDS=(wobbletone surprise '') && COMP_CWORD=2 && _wobbletone && "
               "printf '%s\\n' \"${COMPREPLY[@]}\"",
               kCompletion});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(sorted(split(run.out, std::regex("\n"))),
            sorted(wordsOf(kSurpriseKinds, [](const auto& k) { return std::string(k.word); })));
}

// The manual page's item for `option` (from its .TP line to the next item or section),
// with its hyphens as typed and its font changes taken out.
std::string manualItem(const std::string& option) {
  std::string page = test::readFileBytes(kManualPage);
  page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
  page = std::regex_replace(page, std::regex(R"(\\f[BIRP])"), "");
  std::istringstream lines(page);
  std::string line;
  std::string item;
  bool afterItemLine = false;
  bool inItem = false;
  while (std::getline(lines, line)) {
    const bool ends = line.starts_with(".TP") || line.starts_with(".SH") || line.starts_with(".SS");
    if (inItem && ends) break;
    if (afterItemLine && line.starts_with('.') && (line + ' ').find(' ' + option + ' ') != std::string::npos) {
      inItem = true;
    }
    if (inItem) item += line + '\n';
    afterItemLine = line.starts_with(".TP");
  }
  if (item.empty()) ADD_FAILURE() << "the manual page has no item for " << option;
  return item;
}

// `.BR --rate " 5512.5|11025|..."`: the choices shown after the option.
TEST(DocumentedValuesTest, ManualPageListsTheChoicesTheProgramTakes) {
  const std::pair<std::string, std::vector<std::string>> options[] = {
      {"--rate", rateTexts()}, {"--channels", channelWords()}, {"--bits", bitWords()}};
  for (const auto& [option, values] : options) {
    SCOPED_TRACE(option);
    std::smatch shown;
    const std::string item = manualItem(option);
    ASSERT_TRUE(std::regex_search(item, shown, std::regex(option + " \" ([^\"]*)\""))) << item;
    EXPECT_EQ(split(shown[1].str(), std::regex("\\|")), values);
  }
  // "(wav, flac, ogg, opus or mp3)"
  std::smatch listed;
  const std::string format = manualItem("--format");
  ASSERT_TRUE(std::regex_search(format, listed, std::regex(R"(\(([a-z0-9]+(, | or )[^)]*)\))"))) << format;
  EXPECT_EQ(split(listed[1].str(), std::regex(", | or ")), formatWords());
}

// "(1 to 12)": the ends of the numbers an option takes.
TEST(DocumentedValuesTest, ManualPageNamesTheRangesTheProgramTakes) {
  const std::pair<std::string, WholeNumberRange> options[] = {{"--demo", kDemoNumbers}, {"--seed", kSeedNumbers}};
  for (const auto& [option, range] : options) {
    SCOPED_TRACE(option);
    std::smatch shown;
    const std::string item = manualItem(option);
    ASSERT_TRUE(std::regex_search(item, shown, std::regex(R"(\((\d+) to (\d+)\))"))) << item;
    EXPECT_EQ(shown[1].str(), std::to_string(range.lowest));
    EXPECT_EQ(shown[2].str(), std::to_string(range.highest));
  }
}

// The words set in bold by the .B and .BR lines of the manual page from the line holding
// `from` to the one holding `to`: `.BR Trim ;` gives Trim, `.BR +3dB ", " \-3dB` gives
// +3dB and -3dB.
std::vector<std::string> manualBoldWords(const std::string& from, const std::string& to) {
  const std::string page = std::regex_replace(test::readFileBytes(kManualPage), std::regex(R"(\\-)"), "-");
  std::istringstream lines(page);
  std::string line;
  std::vector<std::string> words;
  bool inside = false;
  while (std::getline(lines, line)) {
    if (!inside && line.find(from) != std::string::npos) inside = true;
    if (!inside) continue;
    if (line.find(to) != std::string::npos) return words;
    const bool alternating = line.starts_with(".BR ");
    if (!alternating && !line.starts_with(".B ")) continue;
    // The arguments: words, or quoted texts that may hold blanks.
    std::vector<std::string> arguments;
    const std::regex argument(R"re("([^"]*)"|(\S+))re");
        const std::string rest = line.substr(line.find(' ') + 1);
    for (auto it = std::sregex_iterator(rest.begin(), rest.end(), argument); it != std::sregex_iterator(); ++it) {
      arguments.push_back((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
    }
    if (!alternating) {
      words.push_back(rest.front() == '"' ? arguments.front() : rest);
      continue;
    }
    for (std::size_t i = 0; i < arguments.size(); i += 2) words.push_back(arguments[i]);
  }
  ADD_FAILURE() << "the manual page has no list from \"" << from << "\" to \"" << to << "\"";
  return words;
}

// The cells of the help page's table whose first heading is `heading`, row by row, with
// their tags taken out.
std::vector<std::vector<std::string>> helpTable(const std::string& heading) {
  const std::string page = test::readFileBytes(kHelpPage);
  const std::size_t at = page.find("<tr><th>" + heading + "</th>");
  if (at == std::string::npos) {
    ADD_FAILURE() << "the help page has no table headed " << heading;
    return {};
  }
  const std::string table = page.substr(at, page.find("</table>", at) - at);
  std::vector<std::vector<std::string>> rows;
  const std::regex row(R"(<tr><td>([\s\S]*?)</tr>)");
  const std::regex cell(R"(([\s\S]*?)</td>(<td>)?)");
  for (auto r = std::sregex_iterator(table.begin(), table.end(), row); r != std::sregex_iterator(); ++r) {
    const std::string cells = (*r)[1].str();
    std::vector<std::string> texts;
    for (auto c = std::sregex_iterator(cells.begin(), cells.end(), cell); c != std::sregex_iterator(); ++c) {
      texts.push_back(std::regex_replace((*c)[1].str(), std::regex("<[^>]*>"), ""));
    }
    rows.push_back(texts);
  }
  return rows;
}

// Column `column` of a help table; for a recipe line ("Attack 0.05") only its keyword.
std::vector<std::string> helpColumn(const std::string& heading, std::size_t column, bool keywordOnly = false) {
  std::vector<std::string> texts;
  for (const std::vector<std::string>& cells : helpTable(heading)) {
    const std::string text = column < cells.size() ? cells[column] : std::string();
    texts.push_back(keywordOnly ? text.substr(0, text.find(' ')) : text);
  }
  return texts;
}

std::vector<std::string> recipeKeywordWords() {
  return wordsOf(kRecipeKeywords, [](const RecipeKeyword& k) { return std::string(k.word); });
}
std::vector<std::string> shapeWords() {
  return wordsOf(kShapeKeywords, [](const ShapeKeyword& k) { return std::string(k.word); });
}
std::vector<std::string> effectWords() {
  return wordsOf(kEffectKeywords, [](const EffectKeyword& k) { return std::string(k.word); });
}
std::vector<std::string> kindWords() {
  return wordsOf(kSurpriseKinds, [](const SurpriseKindRow& k) { return std::string(k.word); });
}

// The manual page's RECIPES section lists every keyword in the interpreter's order, and its
// SURPRISE AND MUTATE section every kind in the menu's.
TEST(DocumentedValuesTest, ManualPageListsTheKeywordsAndKinds) {
  EXPECT_EQ(manualBoldWords("The keywords are", "the help page gives"), recipeKeywordWords());
  EXPECT_EQ(manualBoldWords("of sound:", "which is taken"), kindWords());
}

// The help page's tables: every keyword, every shape setting's and every effect's recipe
// line, every effect's and every kind's menu item, and the operation buttons, in order.
TEST(DocumentedValuesTest, HelpPageTablesListTheRows) {
  EXPECT_EQ(helpColumn("Keyword", 0), recipeKeywordWords());
  EXPECT_EQ(helpColumn("Setting</th><th>What it does</th><th>Recipe line", 2, true), shapeWords());
  EXPECT_EQ(helpColumn("Menu item", 2, true), effectWords());
  std::vector<std::string> effectItems;
  for (const EffectKeyword& keyword : kEffectKeywords) {
    effectItems.push_back(std::string(keyword.name) + (keyword.count > 0 ? "..." : ""));
  }
  EXPECT_EQ(helpColumn("Menu item", 0), effectItems);
  EXPECT_EQ(helpColumn("Kind", 0),
            wordsOf(kSurpriseKinds, [](const SurpriseKindRow& k) { return std::string(k.name); }));
  // The help joins +3dB and -3dB in one row.
  std::string buttons;
  for (const OperationRow& row : kOperationRows) buttons += std::string(buttons.empty() ? "" : " ") + row.word;
  std::string listed;
  for (const std::string& cell : helpColumn("Button", 0)) listed += (listed.empty() ? "" : " ") + cell;
  EXPECT_EQ(std::regex_replace(listed, std::regex(","), ""), buttons);
}

}  // namespace
}  // namespace wobble
