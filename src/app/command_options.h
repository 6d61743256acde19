#pragma once
// The options of `wobbletone render`: what each takes, the parser that reads them into a
// RenderRequest, the usage text of --help, and the "did you mean" hint for a mistyped word.
// Every value an option accepts comes from the table the rest of the program uses (the
// demos, the sample rates, the file formats), so the help, the refusals and the completion
// cannot drift apart.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/console.h"
#include "audio/file_format.h"
#include "core/output_format.h"
#include "recipe/demos.h"
#include "synth/random_source.h"
#include "workbench/effect_settings.h"

namespace wobble {

// The whole numbers an option takes, both ends included.
struct WholeNumberRange {
  long long lowest;
  long long highest;
};

// "1 to 12": how help and refusals name a range.
std::string rangeText(WholeNumberRange range);
// The value of decimal digits alone (no sign, no spaces; leading zeros are fine) when it
// lies in the range; nothing otherwise.
std::optional<long long> wholeNumberIn(std::string_view text, WholeNumberRange range);

// --demo: the built-in demos are numbered from 1.
inline constexpr WholeNumberRange kDemoNumbers{1, kDemoCount};
// --seed: any 18-digit number, as a recipe's Seed line takes.
inline constexpr WholeNumberRange kSeedNumbers{0, static_cast<long long>(kLargestUserSeed)};

// One word an option takes and the value it stands for.
struct OptionChoice {
  std::string_view word;
  int value;
};
// --channels: the channel counts an OutputFormat holds.
inline constexpr OptionChoice kChannelChoices[] = {{"1", 1}, {"2", 2}};
// --bits: the sample widths, as bytesPerSample.
inline constexpr OptionChoice kBitChoices[] = {{"8", 1}, {"16", 2}};

// --variations, --count: how many sounds of a recipe or a kind.
inline constexpr WholeNumberRange kSetCounts{1, 9999};
// -j: threads.
inline constexpr WholeNumberRange kJobCounts{1, 256};

// What the arguments after "render" ask for.
struct RenderRequest {
  std::string recipePath;                // "-" for standard input; empty with a demo
  std::vector<std::string> recipePaths;  // with -d: every recipe given, recipePath the first
  std::string folder;                    // -d: many recipes into a folder
  std::optional<int> variations;
  bool writeRecipes = false;  // --recipes
  std::optional<int> jobs;
  bool force = false;
  std::optional<int> demo;
  std::string outputPath;  // "-" for standard output
  OutputFormat format;
  std::optional<FileFormat> fileFormat;  // from --format; otherwise the output's extension
  std::optional<std::uint64_t> seed;
  std::optional<EffectSettings> loudness;  // from --loudness: Loudness on what is written
};

struct ParsedRender {
  RenderRequest request;
  bool helpAsked = false;
  std::string problem;  // the first mistake, empty when none
  bool unknownWord = false;
};

ParsedRender parseRenderArguments(const std::vector<std::string>& args);

// One option of render: its names, how --help shows it, and what its value does to the
// request. `apply` returns a problem, or nothing when the value was taken; a missing value
// reaches it as "" and is refused there with the same words as a wrong one.
struct RenderOption {
  std::string shortName;  // "-o", or empty
  std::string longName;   // "--output"
  std::string valueName;  // "OUT.wav", as --help shows it; empty for a switch, which takes no value
  std::string help;
  std::string (*apply)(const std::string& value, RenderRequest& request);
  // Its values are numbers below 0 too: a next argument of "-" and a digit is its value.
  bool takesNegativeNumbers = false;
};

// The option named `name` (long or short), or null.
const RenderOption* findRenderOption(std::string_view name);

// The value of option `option` from `arg` ("--name=value") or the argument after it (at
// args[i + 1], when `i` then moves past it). Gives the problem, or "" when the value was
// applied to `request`.
std::string takeOptionValue(const RenderOption& option, const std::vector<std::string>& args, std::size_t& i,
                            RenderRequest& request);

// The text of --help.
std::string usageText();

// " (did you mean X?)" for the candidate a slip of a key or two away from `typed`, or "".
std::string suggestion(std::string_view typed, const std::vector<std::string>& candidates);

// Reports a usage mistake on `err` in one line, followed by the usage for an unknown word;
// returns the exit status, 2.
int usageError(ConsoleOutput& err, const std::string& problem, bool withUsage);

}  // namespace wobble
