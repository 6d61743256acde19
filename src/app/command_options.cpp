/*
 * Defines the render command's options as one table. Each row has the names, a value name, help
 * text and an apply function that checks a value and writes it into a RenderRequest. Lookup, value
 * taking, the help text and the suggestions for unknown options all read this table, so a row
 * added to it is parsed, listed and suggested. parseRenderArguments walks the arguments once,
 * keeps only the first problem it meets, then checks the combinations of the folder form or of the
 * single-file form. usageText and usageError shape what the user sees for help and for mistakes.
 */
#include "app/command_options.h"

#include <algorithm>
#include <set>
#include <span>

#include "core/display_text.h"
#include "core/number_text.h"
#include "recipe/surprise.h"

namespace wobble {
namespace {

// The choices' words joined, as "1|2" or "1 or 2".
std::string choiceWords(std::span<const OptionChoice> choices, std::string_view separator,
                        std::string_view lastSeparator) {
  // For example, the words 1, 2 and 3 with ", " and " or " give "1, 2 or 3". A single choice gets
  // no separator.
  std::string joined;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (i > 0) joined += i + 1 == choices.size() ? lastSeparator : separator;
    joined += choices[i].word;
  }
  return joined;
}

// An exact, case-sensitive match of the whole word; nullptr when none matches.
const OptionChoice* findChoice(std::span<const OptionChoice> choices, std::string_view word) {
  for (const OptionChoice& choice : choices) {
    if (word == choice.word) return &choice;
  }
  return nullptr;
}

// The numbers --loudness takes: those of a Loudness line.
const EffectNumber& loudnessNumber() { return effectKeyword(Effect::Loudness).numbers[0]; }

// Both ends are written as a Loudness line writes them, so help and refusals agree with recipes.
std::string loudnessRange() {
  const EffectNumber& number = loudnessNumber();
  return effectNumberText(number, number.min) + " to " + effectNumberText(number, number.max);
}

// Built once, on the first call. The row order is the order of help rows. An apply returns an
// empty string on success or the problem text. A row with no value name is a switch, and a
// trailing true (only --loudness) lets a value start with a minus sign.
const std::vector<RenderOption>& renderOptions() {
  static const std::vector<RenderOption> options = {
      {"-o", "--output", "OUT.wav", "the sound file; \"-\" is standard output",
       [](const std::string& value, RenderRequest& request) -> std::string {
         // "--output=" gives an empty value here, as does "-o" as the last argument.
         if (value.empty()) return "-o needs a file name";
         request.outputPath = value;
         return {};
       }},
      {"", "--demo", "N", "a built-in demo (" + rangeText(kDemoNumbers) + "), not a recipe",
       [](const std::string& value, RenderRequest& request) -> std::string {
         // A sign, spaces or a number outside kDemoNumbers all give the refusal.
         const std::optional<long long> number = wholeNumberIn(value, kDemoNumbers);
         if (!number) return "--demo takes a number from " + rangeText(kDemoNumbers);
         request.demo = static_cast<int>(*number);
         return {};
       }},
      {"", "--channels", choiceWords(kChannelChoices, "|", "|"), "mono (default) or stereo",
       [](const std::string& value, RenderRequest& request) -> std::string {
         const OptionChoice* choice = findChoice(kChannelChoices, value);
         if (choice == nullptr) return "--channels takes " + choiceWords(kChannelChoices, ", ", " or ");
         request.format.channels = choice->value;
         return {};
       }},
      {"", "--bits", choiceWords(kBitChoices, "|", "|"),
       "sample width, default " + std::to_string(OutputFormat{}.bytesPerSample * 8),
       [](const std::string& value, RenderRequest& request) -> std::string {
         const OptionChoice* choice = findChoice(kBitChoices, value);
         if (choice == nullptr) return "--bits takes " + choiceWords(kBitChoices, ", ", " or ");
         request.format.bytesPerSample = choice->value;
         return {};
       }},
      {"", "--rate", sampleRateTexts("|", "|"),
       "samples per second, default " + std::to_string(OutputFormat{}.sampleRate),
       [](const std::string& value, RenderRequest& request) -> std::string {
         const SampleRateChoice* choice = findSampleRate(value);
         if (choice == nullptr) return "--rate takes " + sampleRateTexts(", ", " or ");
         request.format.sampleRate = choice->rate;
         return {};
       }},
      {"", "--format", fileFormatWords("|", "|"), "file format, default from OUT's extension",
       [](const std::string& value, RenderRequest& request) -> std::string {
         // The result is stored even when empty, then tested; on a refusal the caller stops at its
         // first problem anyway.
         request.fileFormat = fileFormatNamed(value);
         if (!request.fileFormat) return "--format takes " + fileFormatWords(", ", " or ");
         return {};
       }},
      {"", "--seed", "N", "seed the noise styles for repeatable files",
       [](const std::string& value, RenderRequest& request) -> std::string {
         const std::optional<long long> number = wholeNumberIn(value, kSeedNumbers);
         if (!number) return "--seed takes a whole number from " + rangeText(kSeedNumbers);
         request.seed = static_cast<std::uint64_t>(*number);
         return {};
       }},
      {"", "--loudness", "L", "level the sound to L LUFS (" + loudnessRange() + ")",
       [](const std::string& value, RenderRequest& request) -> std::string {
         // Starts from the effect's initial settings, so every value but the first keeps its
         // default; only values[0] is read from the text.
         EffectSettings settings = initialEffectSettings(Effect::Loudness);
         // The range is the same at every rate.
         if (!readEffectNumber(loudnessNumber(), value, OutputFormat{}.sampleRate, settings.values[0])) {
           return "--loudness takes a number from " + loudnessRange();
         }
         request.loudness = settings;
         return {};
       },
       true},
      {"-d", "--folder", "FOLDER", "render every RECIPE into FOLDER, made if missing",
       [](const std::string& value, RenderRequest& request) -> std::string {
         if (value.empty()) return "-d needs a folder";
         request.folder = value;
         return {};
       }},
      {"", "--variations", "N", "with -d: N variations of each recipe (" + rangeText(kSetCounts) + ")",
       [](const std::string& value, RenderRequest& request) -> std::string {
         const std::optional<long long> number = wholeNumberIn(value, kSetCounts);
         if (!number) return "--variations takes a number from " + rangeText(kSetCounts);
         request.variations = static_cast<int>(*number);
         return {};
       }},
      {"", "--recipes", "", "with --variations: each variation's recipe beside it",
       [](const std::string&, RenderRequest& request) -> std::string {
         // A switch: takeOptionValue calls apply with an empty value and never consumes the next
         // argument.
         request.writeRecipes = true;
         return {};
       }},
      {"-j", "--jobs", "N", "with -d: threads at work (default: one per core)",
       [](const std::string& value, RenderRequest& request) -> std::string {
         const std::optional<long long> number = wholeNumberIn(value, kJobCounts);
         if (!number) return "--jobs takes a number from " + rangeText(kJobCounts);
         request.jobs = static_cast<int>(*number);
         return {};
       }},
      {"", "--force", "", "with -d: make every file, also those up to date",
       [](const std::string&, RenderRequest& request) -> std::string {
         request.force = true;
         return {};
       }},
  };
  return options;
}

// The number of single-character edits between a and b.
std::size_t editDistance(std::string_view a, std::string_view b) {
  // Levenshtein distance kept in one row. `diagonal` holds the previous row's entry at j - 1
  // before it is overwritten. For example, "chanels" and "channels" are 1 apart.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

// The short-name test skips rows without one, so an empty `name` cannot match them.
const RenderOption* findRenderOption(std::string_view name) {
  for (const RenderOption& option : renderOptions()) {
    if (name == option.longName || (!option.shortName.empty() && name == option.shortName)) return &option;
  }
  return nullptr;
}

// When the value comes from the next argument, `i` is advanced so the caller's loop skips it.
// Messages use the name before any "=".
std::string takeOptionValue(const RenderOption& option, const std::vector<std::string>& args, std::size_t& i,
                            RenderRequest& request) {
  const std::string& arg = args[i];
  const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string::npos;
  const std::string name = arg.substr(0, equals);
  if (option.valueName.empty()) {
    // For example, "--force=yes" is refused rather than ignored.
    if (equals != std::string::npos) return name + " takes no value";
    return option.apply({}, request);
  }
  // With no "=" and no next argument, the value stays empty and apply gives the option's own
  // refusal, e.g. "-o needs a file name".
  std::string value;
  if (equals != std::string::npos) {
    value = arg.substr(equals + 1);
  } else if (i + 1 < args.size()) {
    // "--output --channels 2" forgot the file name: an option is not taken as a value
    // ("-o -" is standard output, and --name=value passes anything).
    const std::string& next = args[i + 1];
    // Only for options marked to take negative numbers (--loudness): "--loudness -18" is a value,
    // while "--loudness --force" is still refused. "-" alone is always a value.
    const bool negativeNumber = option.takesNegativeNumbers && next.size() > 1 && next[1] >= '0' && next[1] <= '9';
    if (!negativeNumber && next.size() > 1 && next.starts_with('-')) {
      std::string problem = name;
      problem.append(" needs a value before \"").append(next).append("\"");
      return problem;
    }
    value = args[++i];
  }
  return option.apply(value, request);
}

// "1 to 12": how help and refusals name a range.
std::string rangeText(WholeNumberRange range) {
  return std::to_string(range.lowest) + " to " + std::to_string(range.highest);
}

// Decimal digits only: no sign, no spaces; leading zeros are fine. Too many digits for a
// long long are out of range like any other large number.
std::optional<long long> wholeNumberIn(std::string_view text, WholeNumberRange range) {
  // A value below range.lowest is refused here. For example, with range 1 to 12, "0" gives nothing
  // and "007" gives 7.
  const std::optional<std::uint64_t> value = readDigitsUpTo(text, static_cast<std::uint64_t>(range.highest));
  if (!value || static_cast<long long>(*value) < range.lowest) return std::nullopt;
  return static_cast<long long>(*value);
}

namespace {

// The rules of the folder form: recipe files only, no -o, and the switches of a set.
template <class Note>
void checkFolderRequest(const RenderRequest& request, const Note& note) {
  // Each broken rule is passed to `note`, which keeps only the first, so the order of these checks
  // decides which one is reported.
  if (!request.outputPath.empty()) note("give either -o OUT or -d FOLDER");
  if (request.demo) note("--demo renders to -o OUT; -d FOLDER takes recipe files");
  if (std::find(request.recipePaths.begin(), request.recipePaths.end(), "-") != request.recipePaths.end()) {
    note("-d FOLDER takes recipe files, not standard input");
  }
  if (request.recipePaths.empty() && !request.demo) note("give the recipe files to render into the folder");
  if (request.writeRecipes && !request.variations) note("--recipes goes with --variations");
  // Variations use seeds S to S + N - 1, so S may be at most kLargestUserSeed - (N - 1). The
  // subtraction form keeps S + N from overflowing. For example, with N 5 the largest S is
  // kLargestUserSeed - 4.
  if (request.variations && request.seed &&
      *request.seed > kLargestUserSeed - static_cast<std::uint64_t>(*request.variations - 1)) {
    note("--seed plus --variations goes past " + std::to_string(kLargestUserSeed));
  }
}

}  // namespace

ParsedRender parseRenderArguments(const std::vector<std::string>& args) {
  // Parsing goes on after a problem, so a later -h is still seen, but only the first problem and
  // its unknown-word flag are kept.
  ParsedRender parsed;
  RenderRequest& request = parsed.request;
  const auto note = [&](std::string problem, bool unknown = false) {
    if (!parsed.problem.empty()) return;
    parsed.problem = std::move(problem);
    parsed.unknownWord = unknown;
  };
  bool optionsEnded = false;
  std::set<std::string> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Only the first "--" ends the options; a later "--" is taken as a recipe path.
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (optionsEnded || arg == "-" || !arg.starts_with('-')) {
      if (request.recipePath.empty()) request.recipePath = arg;
      request.recipePaths.push_back(arg);
    } else if (arg == "-h" || arg == "--help") {
      parsed.helpAsked = true;
    } else {
      // --name=value, or the value in the next argument.
      const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string::npos;
      const std::string name = arg.substr(0, equals);
      const RenderOption* option = findRenderOption(name);
      if (option == nullptr) {
        // "--help=x" arrives here, because -h and --help are handled above and are not in the
        // table.
        if (name == "--help") {
          note("--help takes no value");
          continue;
        }
        // Suggestions come from the long names and --help only, never from short names.
        std::vector<std::string> names = {"--help"};
        for (const RenderOption& known : renderOptions()) names.push_back(known.longName);
        note("unknown option \"" + arg + "\"" + suggestion(name, names), true);
        continue;
      }
      // Given twice, one of the two would be dropped without a word.
      if (!given.insert(option->longName).second) {
        note(option->longName + " is given twice");
        continue;
      }
      // May move `i` past the value it used.
      std::string problem = takeOptionValue(*option, args, i, request);
      if (!problem.empty()) note(std::move(problem));
    }
  }
  // The folder form returns before the single-file checks, which do not apply to it.
  if (!request.folder.empty()) {
    checkFolderRequest(request, note);
    return parsed;
  }
  // The set-only options are refused here, by name, even when their values were valid.
  for (const char* name : {"--variations", "--recipes", "--jobs", "--force"}) {
    if (given.contains(name)) note(std::string(name) + " goes with -d FOLDER");
  }
  if (request.recipePaths.size() > 1) note("only one recipe can be rendered at a time without -d FOLDER");
  if (request.outputPath.empty()) note("-o OUT.wav is required");
  // True both when neither a recipe nor --demo is given and when both are.
  if (request.recipePath.empty() == !request.demo) note("give either a recipe file or --demo N");
  // A name whose extension is no format written here would get a WAV under a misleading
  // name ("x.aiff", "x.WAV.exe"); --format says what is meant. A name without an extension
  // stays WAV, as in the save dialog.
  if (!request.fileFormat && request.outputPath != "-" && !fileFormatOfName(request.outputPath)) {
    // After the last '/'; with no slash, npos + 1 is 0 and the whole path is kept.
    const std::string name = request.outputPath.substr(request.outputPath.find_last_of('/') + 1);
    const std::size_t dot = name.find_last_of('.');
    // dot > 0, so a leading dot, as in ".out", is not an extension. For example, "x.WAV.exe" gives
    // ".exe" in the message.
    if (dot != std::string::npos && dot > 0) {
      std::string problem = "\"";
      problem.append(name, dot).append("\" is not a format wobbletone writes (");
      problem.append(fileFormatWords(", ", " or ")).append("); --format chooses one");
      note(std::move(problem));
    }
  }
  return parsed;
}

namespace {

// The kinds of `surprise`: "pickup, laser, ... or any".
std::string surpriseKindList() {
  // Joined as choiceWords joins, with " or " before the last kind.
  std::string list;
  for (std::size_t i = 0; i < kSurpriseKinds.size(); ++i) {
    if (i > 0) list += i + 1 == kSurpriseKinds.size() ? " or " : ", ";
    list += kSurpriseKinds[i].word;
  }
  return list;
}

}  // namespace

// Each option row is its short name and a comma, or four spaces so that long names line up. Then
// come the long name and the value name, padded so every help text starts two spaces after the
// widest left part.
std::string usageText() {
  struct Row {
    std::string left;
    std::string help;
  };
  std::vector<Row> rows;
  for (const RenderOption& option : renderOptions()) {
    const std::string shortPart = option.shortName.empty() ? "    " : option.shortName + ", ";
    rows.push_back(
        {shortPart + option.longName + (option.valueName.empty() ? "" : " " + option.valueName), option.help});
  }
  // Added by hand, since -h and --help are parsed outside the option table.
  rows.push_back({"-h, --help", "this text"});
  std::size_t width = 0;
  for (const Row& row : rows) width = std::max(width, row.left.size());
  std::string options;
  for (const Row& row : rows) {
    options += "  " + row.left + std::string(width + 2 - row.left.size(), ' ') + row.help + '\n';
  }
  return "Usage:\n"
         "  wobbletone                      open the window\n"
         "  wobbletone FILE.apr             open the window with a recipe file\n"
         "  wobbletone render RECIPE -o OUT.wav [options]\n"
         "  wobbletone render --demo N -o OUT.wav [options]\n"
         "  wobbletone render RECIPE... -d FOLDER [options]\n"
         "  wobbletone surprise [KIND] [--seed N]\n"
         "  wobbletone surprise [KIND] --count N -d FOLDER [--seed N] [options]\n"
         "  wobbletone mutate RECIPE [--seed N] [--lines A-B]\n"
         "  wobbletone --help | --version\n"
         "\n"
         "render runs a recipe file (\"-\" reads standard input) or built-in demo N (" +
         rangeText(kDemoNumbers) +
         ")\n"
         "exactly as Build Recipe does, and writes the Composite buffer to OUT.wav.\n"
         "\"-o -\" writes the file to standard output (nothing else goes there).\n"
         "An existing OUT.wav is replaced whole, keeping its mode and owner; a link\n"
         "stays a link, and a FIFO or device is written as it is.\n"
         "Warnings go to standard error as FILE:LINE: warning: ...\n"
         "\n"
         "The file format follows OUT's extension: .wav (or none), .flac, .ogg (Ogg Vorbis),\n"
         ".opus or .mp3; --format names it instead (with \"-o -\" there is no extension).\n"
         "FLAC keeps every sample exactly; Ogg Vorbis, Opus and MP3 are lossy. Opus files are\n"
         "always 48000/s (other rates are resampled), and MP3 resamples 5512.5/s to 8000/s.\n"
         "\n"
         "With -d FOLDER, render makes each RECIPE into FOLDER/NAME.EXT (NAME the recipe's\n"
         "file name, EXT the format's) in one run, on one thread per core (-j N: N), each\n"
         "sound as \"-o\" would make it. A recipe that fails is named in one line and the\n"
         "others are still made. --variations N makes NAME-01 ... NAME-NN instead: variation\n"
         "i is the recipe mutated with seed i (from --seed S: S+i-1), its noise seeded too,\n"
         "and --recipes writes the recipe of each beside it. FOLDER/manifest.tsv lists every\n"
         "sound (name, recipe, seed, duration, loudness, peak, format, ...); a sound newer\n"
         "than its recipe, made by this version with the same options, is left as it is\n"
         "(--force makes it again). A run of more than a second shows its progress on\n"
         "standard error when that is a terminal. Ctrl+C stops it with whole files only.\n"
         "\n"
         "Options of render (--name=value works as well; \"--\" ends the options):\n" +
         options +
         "\n"
         "surprise prints a new recipe of a KIND of sound (any when left out), one of\n  " +
         surpriseKindList() +
         "\nIts first line names the kind and the seed; the same --seed N gives the same\n"
         "recipe again, and without it a seed is picked at random.\n"
         "With --count N -d FOLDER it writes N surprises, of seeds S, S+1, ... (S from\n"
         "--seed), into FOLDER, each as KIND-01.apr and its sound KIND-01.wav, with a\n"
         "manifest; it takes render's --format, --channels, --bits, --rate, -j and\n"
         "--loudness L, which becomes the recipes' last line, Loudness L.\n"
         "mutate prints RECIPE (\"-\" reads standard input) with its numbers moved a little\n"
         "(frequencies, times, levels, shape and effect values, now and then a style), every\n"
         "keyword and line kept; --lines A-B moves only lines A to B (A alone: one line).\n"
         "  --seed N      " +
         rangeText(kSeedNumbers) +
         ": the same recipe or mutation again\n"
         "  --lines A-B   mutate only these lines, counted from 1\n"
         "  --count N     " +
         rangeText(kSetCounts) +
         ": that many surprises into the folder of -d\n"
         "\n"
         "Examples:\n"
         "  wobbletone render --demo 3 -o demo3.wav --channels 2\n"
         "  printf 'Send 555-0199\\nAdd\\n' | wobbletone render - -o call.wav\n"
         "  wobbletone render --demo 2 -o - | sox -t wav - -n stat\n"
         "  wobbletone render --demo 4 -o demo4.ogg\n"
         "  wobbletone render --demo 1 -o - --format flac | sox -t flac - -n stat\n"
         "  wobbletone surprise laser --seed 7 | wobbletone render - -o laser.wav\n"
         "  wobbletone mutate bells.apr --lines 4-6 > bells2.apr\n"
         "  wobbletone surprise footstep --count 8 -d steps --loudness -18\n"
         "  wobbletone render bells.apr -d bells --variations 5 --recipes --format ogg\n"
         "\n"
         "Exit status: 0 done; 1 the recipe made no sound (no file written), some recipes\n"
         "of a set failed (the others were made), or no display for the window; 2 a usage\n"
         "error, or a file, standard input or standard output that could not be read or\n"
         "written; 130 a set stopped by Ctrl+C.\n";
}

// Dashes aside, so that "rendr" finds render, "--chanels" --channels and "help" --help;
// nothing for short words, whose near neighbours are guesses.
std::string suggestion(std::string_view typed, const std::vector<std::string>& candidates) {
  // Strips leading dashes. A word of dashes only gives an empty view, through the min with size.
  const auto bare = [](std::string_view word) {
    return word.substr(std::min(word.find_first_not_of('-'), word.size()));
  };
  const std::string_view typedBare = bare(typed);
  // A bare word of fewer than 3 characters gets no suggestion.
  if (typedBare.size() < 3) return {};
  for (const std::string& candidate : candidates) {
    const std::string_view candidateBare = bare(candidate);
    // Allows 2 edits for candidates of 5 or more bare characters and 1 for shorter ones. The first
    // candidate within the bound wins, so candidate order settles ties.
    if (editDistance(typedBare, candidateBare) <= (candidateBare.size() >= 5 ? 2u : 1u)) {
      return " (did you mean " + candidate + "?)";
    }
  }
  return {};
}

// The problem can hold the user's own argument, so it is escaped for display. The full usage
// follows only when `withUsage` is set; otherwise a pointer to --help does. Always gives exit
// status 2.
int usageError(ConsoleOutput& err, const std::string& problem, bool withUsage) {
  err << "wobbletone: " << escapeForDisplay(problem);
  if (withUsage) {
    err << '\n' << usageText();
  } else {
    err << " (see wobbletone --help)\n";
  }
  return 2;
}

}  // namespace wobble
