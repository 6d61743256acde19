// Every command shown to users works: the commands in the README's code blocks, in the help
// page's <pre> blocks and under --help's "Examples:" heading are run as a user would type
// them, in a shell, with `wobbletone` the program built here. An example added later is
// picked up the same way; the README's run in a copy of a clean clone, so they name only
// files the repository has. Examples that open the window run without a display, and must
// end with the one line that says so: the window itself is checked elsewhere.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/display_check.h"
#include "support/run_program.h"
#include "support/sndfile_reader.h"
#include "support/test_paths.h"

namespace wobble {
namespace {

namespace fs = std::filesystem;

struct Example {
  std::string source;  // where it is shown
  std::string line;    // as shown, comment and all
};

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) lines.push_back(line);
  return lines;
}

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The line up to a shell comment: a # after a blank, outside quotes.
std::string withoutComment(const std::string& line) {
  char quote = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
      return trimmed(line.substr(0, i));
    }
  }
  return trimmed(line);
}

// The stages of a pipeline (split at | outside quotes), each as its words, quotes removed.
std::vector<std::vector<std::string>> pipelineStages(const std::string& command) {
  std::vector<std::vector<std::string>> stages(1);
  std::string word;
  bool inWord = false;
  char quote = 0;
  const auto endWord = [&] {
    if (inWord) stages.back().push_back(word);
    word.clear();
    inWord = false;
  };
  for (const char c : command) {
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else {
        word += c;
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
      inWord = true;
    } else if (c == '|') {
      endWord();
      stages.emplace_back();
    } else if (c == ' ' || c == '\t') {
      endWord();
    } else {
      word += c;
      inWord = true;
    }
  }
  endWord();
  return stages;
}

// The words after `wobbletone` in the stage that runs it; none when no stage does.
// The arguments of the pipeline's `wobbletone render`, or else of its first `wobbletone`.
bool wobbletoneStage(const std::string& command, std::vector<std::string>& args) {
  bool found = false;
  for (const std::vector<std::string>& stage : pipelineStages(command)) {
    if (stage.empty() || stage.front() != "wobbletone") continue;
    if (!found || (stage.size() > 1 && stage[1] == "render")) args.assign(stage.begin() + 1, stage.end());
    found = true;
  }
  return found;
}

bool isCommandLine(const std::string& line) {
  std::vector<std::string> args;
  return wobbletoneStage(withoutComment(line), args);
}

std::vector<Example> readmeExamples(const std::string& markdown) {
  std::vector<Example> examples;
  bool inBlock = false;
  for (const std::string& line : linesOf(markdown)) {
    if (trimmed(line).starts_with("```")) {
      inBlock = !inBlock;
    } else if (inBlock && isCommandLine(line)) {
      examples.push_back({"README.md", line});
    }
  }
  return examples;
}

std::string htmlText(std::string text) {
  const std::pair<std::string, std::string> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, character] : entities) {
    for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
      text.replace(at, entity.size(), character);
    }
  }
  return text;
}

std::vector<Example> helpPageExamples(const std::string& html) {
  std::vector<Example> examples;
  for (std::size_t open = html.find("<pre>"); open != std::string::npos; open = html.find("<pre>", open + 1)) {
    const std::size_t close = html.find("</pre>", open);
    if (close == std::string::npos) break;
    for (const std::string& line : linesOf(htmlText(html.substr(open + 5, close - open - 5)))) {
      if (isCommandLine(line)) examples.push_back({"Rivazovezo_Vezo.html", line});
    }
  }
  return examples;
}

std::vector<Example> helpTextExamples(const std::string& help) {
  std::vector<Example> examples;
  bool inExamples = false;
  for (const std::string& line : linesOf(help)) {
    if (line == "Examples:") {
      inExamples = true;
    } else if (trimmed(line).empty()) {
      inExamples = false;
    } else if (inExamples && isCommandLine(line)) {
      examples.push_back({"wobbletone --help", line});
    }
  }
  return examples;
}

const std::string kSourceDir = test::kSourceTree;

std::vector<Example> allExamples() {
  std::vector<Example> all = readmeExamples(test::readFileBytes(kSourceDir + "/README.md"));
  for (const Example& e : helpPageExamples(test::readFileBytes(kSourceDir + "/resources/Rivazovezo_Vezo.html"))) {
    all.push_back(e);
  }
  for (const Example& e : helpTextExamples(test::runProgram(test::kWobbletoneProgram, {"--help"}).out)) all.push_back(e);
  return all;
}

// The extraction itself, on text written here: a change to the README cannot make it find
// nothing without this failing.
TEST(DocumentedExamplesTest, ExtractionFindsCommandsAndLeavesTheRest) {
  const std::string markdown =
      "Run `wobbletone render x` in prose.\n"
      "```sh\n"
      "./scripts/run    # builds and opens Wobbletone\n"
      "wobbletone render a.apr -o a.wav   # a # in a comment\n"
      "echo \"Send 1 | 2\" | wobbletone render - -o b.wav\n"
      "apt-get install ./wobbletone_*.deb     # then: wobbletone\n"
      "```\n"
      "wobbletone --version\n";
  std::vector<std::string> lines;
  for (const Example& e : readmeExamples(markdown)) lines.push_back(withoutComment(e.line));
  EXPECT_EQ(lines, (std::vector<std::string>{"wobbletone render a.apr -o a.wav",
                                             "echo \"Send 1 | 2\" | wobbletone render - -o b.wav"}));

  std::vector<std::string> args;
  ASSERT_TRUE(wobbletoneStage(lines[1], args));
  EXPECT_EQ(args, (std::vector<std::string>{"render", "-", "-o", "b.wav"}));

  const std::vector<Example> page = helpPageExamples(
      "<p>x</p><pre>wobbletone render --demo 1 -o &quot;a b.wav&quot;\n"
      "sox in.wav out.wav</pre>");
  ASSERT_EQ(page.size(), 1u);
  EXPECT_EQ(page[0].line, "wobbletone render --demo 1 -o \"a b.wav\"");

  const std::vector<Example> help =
      helpTextExamples("Usage:\n  wobbletone render RECIPE -o OUT.wav\n\nExamples:\n  wobbletone --version\n\nExit\n");
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0].line, "  wobbletone --version");
}

// Each source shows at least one command; an extraction that found none would pass below
// without running anything.
TEST(DocumentedExamplesTest, EverySourceShowsCommands) {
  EXPECT_FALSE(readmeExamples(test::readFileBytes(kSourceDir + "/README.md")).empty());
  EXPECT_FALSE(helpPageExamples(test::readFileBytes(kSourceDir + "/resources/Rivazovezo_Vezo.html")).empty());
  EXPECT_FALSE(helpTextExamples(test::runProgram(test::kWobbletoneProgram, {"--help"}).out).empty());
}

// Runs one example in a folder of its own and checks what it made.
void checkExample(const Example& example) {
  SCOPED_TRACE(example.source + ": " + example.line);
  const std::string command = withoutComment(example.line);
  std::vector<std::string> args;
  ASSERT_TRUE(wobbletoneStage(command, args));

  // The folder the example runs in. README examples run at the top of a clean clone: only
  // what the repository holds is there (its folders, linked; no build trees), so a README
  // example may name only files every clone has. The help page and --help also get the
  // recipe files their examples name, as a user's own.
  const test::TempFolder work;
  if (example.source != "README.md") {
    for (const auto& entry : fs::directory_iterator(kSourceDir + "/tests/fixtures/examples")) {
      fs::copy_file(entry.path(), work.path() / entry.path().filename());
    }
  }
  for (const auto& entry : fs::directory_iterator(kSourceDir)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_directory() || name.starts_with('.') || name.starts_with("build")) continue;
    fs::create_directory_symlink(entry.path(), work.path() / name);
  }
  // `wobbletone` on the PATH is the program built here, through a link as when installed.
  const fs::path bin = work.path() / ".bin";
  fs::create_directory(bin);
  fs::create_symlink(test::kWobbletoneProgram, bin / "wobbletone");

  test::ProgramSetting setting;
  setting.workingFolder = work.path().string();
  const char* path = std::getenv("PATH");
  setting.environment = {"PATH=" + bin.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin")};
  const test::ProgramRun run = test::runProgram("bash", {"-o", "pipefail", "-c", command}, setting);

  const std::string first = args.empty() ? std::string() : args.front();
  // A set: every sound the folder's manifest names is there and opens.
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] != "-d" && args[i] != "--folder") continue;
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const fs::path folder = work.path() / args[i + 1];
    const std::vector<std::string> rows = linesOf(test::readFileBytes((folder / "manifest.tsv").string()));
    ASSERT_GT(rows.size(), 1u) << "no sound in the manifest of " << folder;
    for (std::size_t row = 1; row < rows.size(); ++row) {
      const std::string name = rows[row].substr(0, rows[row].find('\t'));
      const test::SndfileContent sound = test::readWithSndfile((folder / name).string());
      EXPECT_TRUE(sound.opened && sound.frames > 0) << name;
    }
    return;
  }
  if (first == "surprise" || first == "mutate") {
    // A recipe, to standard output or to the file after ">".
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::size_t into = command.find('>');
    const std::string recipe =
        into == std::string::npos ? run.out : test::readFileBytes(work.file(trimmed(command.substr(into + 1))));
    EXPECT_TRUE(recipe.starts_with("<") || recipe.find('\n') != std::string::npos) << recipe;
    EXPECT_EQ(run.err, "");
    return;
  }
  if (first != "render" && first != "--help" && first != "-h" && first != "--version") {
    // Opens the window: here, with no display, it must say that and nothing else.
    std::cout << "[ skipped ] it opens the window; checked only that it asks for one (no display here)\n";
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, std::string(kNoDisplayMessage) + "\n");
    return;
  }
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  if (first != "render") {
    EXPECT_FALSE(run.out.empty());
    return;
  }
  // The WAV goes to the file after -o / --output, or down the pipe to the next command.
  std::string output;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "-o" || args[i] == "--output") && i + 1 < args.size()) output = args[i + 1];
    if (args[i].starts_with("--output=")) output = args[i].substr(9);
  }
  ASSERT_FALSE(output.empty()) << "no -o in " << command;
  if (output == "-") {
    // The next command in the pipeline read it and succeeded (pipefail); at the end of the
    // pipeline it is what the shell printed.
    if (pipelineStages(command).back().front() == "wobbletone") {
      test::writeFileBytes(work.file("stdout.wav"), run.out);
      output = "stdout.wav";
    } else {
      return;
    }
  }
  const test::SndfileContent wav = test::readWithSndfile((work.path() / output).string());
  ASSERT_TRUE(wav.opened) << output;
  EXPECT_GT(wav.frames, 0);
}

// One test over all examples, read when it runs: an example added to the README or the help
// page is run without rebuilding anything.
TEST(DocumentedExamplesTest, EveryShownCommandWorks) {
  for (const Example& example : allExamples()) {
    std::cout << "[ example ] " << example.source << ": " << withoutComment(example.line) << '\n';
    checkExample(example);
  }
}

}  // namespace
}  // namespace wobble
