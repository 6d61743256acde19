#include "app/discover_commands.h"

#include <algorithm>
#include <optional>
#include <string>

#include "app/command_options.h"
#include "app/render_command.h"
#include "app/set_command.h"
#include "core/display_text.h"
#include "core/read_file.h"
#include "recipe/mutate.h"
#include "recipe/recipe_file.h"
#include "recipe/surprise.h"

namespace wobble {
namespace {

// Line numbers of --lines: from 1, as many as a recipe could hold.
constexpr WholeNumberRange kLineNumbers{1, 999999999};

// What the arguments after "surprise" or "mutate" ask for.
struct DiscoverRequest {
  std::vector<std::string> words;  // the kind, or the recipe file
  std::optional<std::uint64_t> seed;
  std::optional<RecipeLineRange> lines;
  // surprise's set: --count, -d and the sound options render takes, read into `sound`.
  std::optional<int> count;
  RenderRequest sound;
  std::vector<std::string> soundOptions;  // the long names given
  bool helpAsked = false;
  std::string problem;  // the first mistake, empty when none
  bool unknownWord = false;
};

// "A-B", or "A" for one line; A no greater than B.
std::optional<RecipeLineRange> lineRangeOf(const std::string& text) {
  const std::size_t dash = text.find('-');
  const std::optional<long long> first = wholeNumberIn(text.substr(0, dash), kLineNumbers);
  const std::optional<long long> last =
      dash == std::string::npos ? first : wholeNumberIn(text.substr(dash + 1), kLineNumbers);
  if (!first || !last || *last < *first) return std::nullopt;
  return RecipeLineRange{static_cast<int>(*first), static_cast<int>(*last)};
}

// The options of render a set of surprises takes.
constexpr std::string_view kSurpriseSetOptions[] = {"--folder", "--format",   "--channels", "--bits",
                                                    "--rate",   "--loudness", "--jobs"};

const RenderOption* surpriseSetOption(std::string_view name) {
  const RenderOption* option = findRenderOption(name);
  if (option == nullptr) return nullptr;
  for (const std::string_view known : kSurpriseSetOptions) {
    if (option->longName == known) return option;
  }
  return nullptr;
}

// Reads the options both commands share (--seed, and --lines where `withLines`), those of a
// set of surprises where `withSet`, -h and --help, and "--", which ends the options; every
// other argument is a word.
DiscoverRequest parseDiscoverArguments(const std::vector<std::string>& args, bool withLines, bool withSet = false) {
  DiscoverRequest request;
  const auto note = [&](std::string problem, bool unknown = false) {
    if (!request.problem.empty()) return;
    request.problem = std::move(problem);
    request.unknownWord = unknown;
  };
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded || arg == "-" || !arg.starts_with('-')) {
      request.words.push_back(arg);
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      request.helpAsked = true;
      continue;
    }
    const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string::npos;
    const std::string name = arg.substr(0, equals);
    if (const RenderOption* option = withSet ? surpriseSetOption(name) : nullptr) {
      if (std::find(request.soundOptions.begin(), request.soundOptions.end(), option->longName) !=
          request.soundOptions.end()) {
        note(option->longName + " is given twice");
        continue;
      }
      request.soundOptions.push_back(option->longName);
      std::string problem = takeOptionValue(*option, args, i, request.sound);
      if (!problem.empty()) note(std::move(problem));
      continue;
    }
    if (name != "--seed" && !(withLines && name == "--lines") && !(withSet && name == "--count")) {
      std::vector<std::string> names = {"--help", "--seed"};
      if (withLines) names.emplace_back("--lines");
      if (withSet) {
        names.emplace_back("--count");
        for (const std::string_view known : kSurpriseSetOptions) names.emplace_back(known);
      }
      note("unknown option \"" + arg + "\"" + suggestion(name, names), true);
      continue;
    }
    if ((name == "--seed" && request.seed) || (name == "--lines" && request.lines) ||
        (name == "--count" && request.count)) {
      note(name + " is given twice");
      continue;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    }
    if (name == "--seed") {
      const std::optional<long long> seed = wholeNumberIn(value, kSeedNumbers);
      if (!seed) {
        note("--seed takes a whole number from " + rangeText(kSeedNumbers));
        continue;
      }
      request.seed = static_cast<std::uint64_t>(*seed);
    } else if (name == "--count") {
      const std::optional<long long> count = wholeNumberIn(value, kSetCounts);
      if (!count) {
        note("--count takes a number from " + rangeText(kSetCounts));
        continue;
      }
      request.count = static_cast<int>(*count);
    } else {
      request.lines = lineRangeOf(value);
      if (!request.lines) note("--lines takes A-B, line numbers from 1 with A no greater than B, or one line A");
    }
  }
  return request;
}

}  // namespace

std::string surpriseKindWords(const std::string& separator, const std::string& lastSeparator) {
  std::string words;
  for (std::size_t i = 0; i < kSurpriseKinds.size(); ++i) {
    if (i > 0) words += i + 1 == kSurpriseKinds.size() ? lastSeparator : separator;
    words += kSurpriseKinds[i].word;
  }
  return words;
}

int runSurprise(const std::vector<std::string>& args, ConsoleOutput& out, ConsoleOutput& err) {
  DiscoverRequest request = parseDiscoverArguments(args, false, true);
  if (request.helpAsked) return writeStandardOutput(out, err, usageText());
  if (request.problem.empty() && request.sound.folder.empty()) {
    if (request.count) request.problem = "--count goes with -d FOLDER";
    if (!request.soundOptions.empty()) request.problem = request.soundOptions.front() + " goes with -d FOLDER";
  }
  if (request.problem.empty() && request.words.size() > 1) request.problem = "give at most one kind of sound";
  std::optional<SurpriseKind> kind = SurpriseKind::Any;
  if (request.problem.empty() && !request.words.empty()) {
    kind = surpriseKindNamed(request.words[0]);
    if (!kind) {
      std::vector<std::string> words;
      for (const SurpriseKindRow& row : kSurpriseKinds) words.emplace_back(row.word);
      request.problem = "unknown kind of sound \"" + request.words[0] + "\"" + suggestion(request.words[0], words) +
                        "; the kinds are " + surpriseKindWords(", ", " and ");
    }
  }
  const int count = request.count.value_or(1);
  if (request.problem.empty() && request.seed &&
      *request.seed > kLargestSurpriseSeed - static_cast<std::uint64_t>(count - 1)) {
    request.problem = "--seed plus --count goes past " + std::to_string(kLargestSurpriseSeed);
  }
  if (!request.problem.empty()) return usageError(err, request.problem, request.unknownWord);
  if (!request.sound.folder.empty()) {
    // A seed picked here has at most six digits, so the count never runs past the largest.
    return runSurpriseSet(*kind, request.seed.value_or(randomSurpriseSeed()), count, request.sound, err);
  }
  return writeStandardOutput(out, err, surpriseRecipe(*kind, request.seed.value_or(randomSurpriseSeed())));
}

int runMutate(const std::vector<std::string>& args, ConsoleInput& in, ConsoleOutput& out, ConsoleOutput& err) {
  DiscoverRequest request = parseDiscoverArguments(args, true);
  if (request.helpAsked) return writeStandardOutput(out, err, usageText());
  if (request.problem.empty() && request.words.size() != 1) {
    request.problem = request.words.empty() ? "give a recipe file to mutate, or \"-\" for standard input"
                                            : "only one recipe can be mutated at a time";
  }
  if (!request.problem.empty()) return usageError(err, request.problem, request.unknownWord);

  const std::string& path = request.words[0];
  const bool standardInput = path == "-";
  const FileReadResult file = standardInput ? in.readAll() : readFile(path);
  const std::string source = standardInput ? std::string("standard input") : escapeForDisplay(path);
  if (!file.ok) {
    err << "wobbletone: cannot read " << source << ": " << file.error << '\n';
    return 2;
  }
  if (isBinaryContent(file.bytes)) {
    err << "wobbletone: not a recipe file: " << source << '\n';
    return 2;
  }
  // A range that starts past the last line would change nothing: said, not passed over.
  if (request.lines) {
    const auto breaks = std::count(file.bytes.begin(), file.bytes.end(), '\n');
    const auto lineCount = breaks + (file.bytes.empty() || file.bytes.back() == '\n' ? 0 : 1);
    if (request.lines->first > lineCount) {
      return usageError(err,
                        "--lines starts at line " + std::to_string(request.lines->first) + ", past the end of " +
                            (standardInput ? std::string("standard input") : path) + " (" + std::to_string(lineCount) +
                            (lineCount == 1 ? " line)" : " lines)"),
                        false);
    }
  }
  // The bytes as they are: lines end at LF (a CR before it stays with its line), and every
  // line the mutation leaves, in whatever encoding, comes out byte for byte.
  // Written out as it is made: a long recipe is not held a second time.
  const bool written = mutateRecipe(file.bytes, request.seed.value_or(randomSurpriseSeed()),
                                    request.lines.value_or(RecipeLineRange{}), OutputFormat{}.sampleRate,
                                    [&](std::string_view piece) { return writeStandardOutput(out, err, piece) == 0; });
  return written ? 0 : 2;
}

}  // namespace wobble
