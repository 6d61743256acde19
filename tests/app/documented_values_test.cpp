// The values the bash completion offers and the manual page names for render's options are
// the ones the program takes: the demo numbers, the sample rates, the file formats, the
// channel counts, the sample widths and the seed's range; and the kinds of `surprise`. A
// demo, a rate or a kind added to the program and forgotten in either fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_options.h"
#include "audio/file_format.h"
#include "core/output_format.h"
#include "recipe/surprise.h"
#include "support/run_program.h"
#include "support/test_paths.h"

namespace wobble {
namespace {

const std::string kCompletion = std::string(test::kSourceTree) + "/packaging/wobbletone.bash-completion";
const std::string kManualPage = std::string(test::kSourceTree) + "/packaging/wobbletone.1";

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
  // The manual page names each of them.
  const std::string page = std::regex_replace(test::readFileBytes(kManualPage), std::regex(R"(\\-)"), "-");
  for (const SurpriseKindRow& row : kSurpriseKinds) {
    EXPECT_NE(page.find(std::string(row.word)), std::string::npos) << row.word;
  }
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

}  // namespace
}  // namespace wobble
