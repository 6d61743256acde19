#include "app/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "audio/encoded_file.h"
#include "audio/wav_file.h"
#include "core/display_text.h"
#include "core/number_text.h"
#include "core/output_format.h"
#include "core/read_file.h"
#include "core/version.h"
#include "recipe/demos.h"
#include "recipe/recipe_file.h"
#include "recipe/run_recipe.h"
#include "workbench/workbench.h"

namespace wobble {
namespace {

struct RenderRequest {
  std::string recipePath;  // "-" for standard input
  int demo = 0;
  std::string outputPath;
  OutputFormat format;
  std::optional<FileFormat> fileFormat;  // from --format; otherwise the output's extension
  bool seeded = false;
  std::uint64_t seed = 0;
};

// The largest --seed: the 18 digits parseWholeNumber reads.
constexpr long long kLargestSeed = 999999999999999999LL;

bool parseWholeNumber(const std::string& text, long long low, long long high, long long& value) {
  if (text.empty() || text.size() > 18) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  value = std::stoll(text);
  return value >= low && value <= high;
}

// One option of render: its names, how --help shows it, and what its value does to the
// request. `apply` returns a problem, or nothing when the value was taken; a missing value
// reaches it as "" and is refused there with the same words as a wrong one.
struct RenderOption {
  std::string shortName;  // "-o", or empty
  std::string longName;   // "--output"
  std::string valueName;  // "OUT.wav", as --help shows it
  std::string help;
  std::string (*apply)(const std::string& value, RenderRequest& request);
};

const std::vector<RenderOption>& renderOptions() {
  static const std::vector<RenderOption> options = {
      {"-o", "--output", "OUT.wav", "the sound file; \"-\" is standard output",
       [](const std::string& value, RenderRequest& request) -> std::string {
         if (value.empty()) return "-o needs a file name";
         request.outputPath = value;
         return {};
       }},
      {"", "--demo", "N", "a built-in demo (1 to 12), not a recipe",
       [](const std::string& value, RenderRequest& request) -> std::string {
         long long number = 0;
         if (!parseWholeNumber(value, 1, kDemoCount, number)) return "--demo takes a number from 1 to 12";
         request.demo = static_cast<int>(number);
         return {};
       }},
      {"", "--channels", "1|2", "mono (default) or stereo",
       [](const std::string& value, RenderRequest& request) -> std::string {
         if (value != "1" && value != "2") return "--channels takes 1 or 2";
         request.format.channels = value == "1" ? 1 : 2;
         return {};
       }},
      {"", "--bits", "8|16", "sample width, default 16",
       [](const std::string& value, RenderRequest& request) -> std::string {
         if (value != "8" && value != "16") return "--bits takes 8 or 16";
         request.format.bytesPerSample = value == "8" ? 1 : 2;
         return {};
       }},
      {"", "--rate", sampleRateTexts("|", "|"), "samples per second, default 44100",
       [](const std::string& value, RenderRequest& request) -> std::string {
         const SampleRateChoice* choice = findSampleRate(value);
         if (choice == nullptr) return "--rate takes " + sampleRateTexts(", ", " or ");
         request.format.sampleRate = choice->rate;
         return {};
       }},
      {"", "--format", fileFormatWords("|", "|"), "file format, default from OUT's extension",
       [](const std::string& value, RenderRequest& request) -> std::string {
         request.fileFormat = fileFormatNamed(value);
         if (!request.fileFormat) return "--format takes " + fileFormatWords(", ", " or ");
         return {};
       }},
      {"", "--seed", "N", "seed the noise styles for repeatable files",
       [](const std::string& value, RenderRequest& request) -> std::string {
         long long number = 0;
         if (!parseWholeNumber(value, 0, kLargestSeed, number)) return "--seed takes a whole number";
         request.seeded = true;
         request.seed = static_cast<std::uint64_t>(number);
         return {};
       }},
  };
  return options;
}

const RenderOption* findRenderOption(std::string_view name) {
  for (const RenderOption& option : renderOptions()) {
    if (name == option.longName || (!option.shortName.empty() && name == option.shortName)) return &option;
  }
  return nullptr;
}

// The toolkit's own options, handed to the window program as they are: a session manager
// restores the window with -session, and -platform offscreen runs it without a display.
constexpr std::string_view kWindowOptionsWithValue[] = {
    "-platform",        "-platformpluginpath", "-platformtheme", "-plugin",
    "-qwindowgeometry", "-qwindowicon",        "-qwindowtitle",  "-session",
    "-display",         "-geometry",           "-style",         "-stylesheet"};
constexpr std::string_view kWindowFlags[] = {"-reverse", "-widgetcount"};

bool isWindowOptionWithValue(std::string_view arg) {
  return std::find(std::begin(kWindowOptionsWithValue), std::end(kWindowOptionsWithValue), arg) !=
         std::end(kWindowOptionsWithValue);
}

bool isWindowOptionWithoutValue(std::string_view arg) {
  // -style=NAME, -stylesheet=FILE and -qmljsdebugger=PORT carry their value with them.
  for (std::string_view joined : {"-style=", "-stylesheet=", "-qmljsdebugger="}) {
    if (arg.starts_with(joined)) return true;
  }
  return std::find(std::begin(kWindowFlags), std::end(kWindowFlags), arg) != std::end(kWindowFlags);
}

std::string usageText() {
  struct Row {
    std::string left;
    std::string help;
  };
  std::vector<Row> rows;
  for (const RenderOption& option : renderOptions()) {
    const std::string shortPart = option.shortName.empty() ? "    " : option.shortName + ", ";
    rows.push_back({shortPart + option.longName + ' ' + option.valueName, option.help});
  }
  rows.push_back({"-h, --help", "this text"});
  std::size_t width = 0;
  for (const Row& row : rows) width = std::max(width, row.left.size());
  std::string options;
  for (const Row& row : rows) {
    options += "  " + row.left + std::string(width + 2 - row.left.size(), ' ') + row.help + '\n';
  }
  return "Usage:\n"
         "  wobbletone                      open the window\n"
         "  wobbletone render RECIPE -o OUT.wav [options]\n"
         "  wobbletone render --demo N -o OUT.wav [options]\n"
         "  wobbletone --help | --version\n"
         "\n"
         "render runs a recipe file (\"-\" reads standard input) or built-in demo N (1 to 12)\n"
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
         "Options of render (--name=value works as well; \"--\" ends the options):\n" +
         options +
         "\n"
         "Examples:\n"
         "  wobbletone render --demo 3 -o demo3.wav --channels 2\n"
         "  printf 'Send 555-0199\\nAdd\\n' | wobbletone render - -o call.wav\n"
         "  wobbletone render --demo 2 -o - | sox -t wav - -n stat\n"
         "  wobbletone render --demo 4 -o demo4.ogg\n"
         "  wobbletone render --demo 1 -o - --format flac | sox -t flac - -n stat\n"
         "\n"
         "Exit status: 0 done; 1 the recipe made no sound (no file written), or no display\n"
         "for the window; 2 a usage error, or a file, standard input or standard output\n"
         "that could not be read or written.\n";
}

// The number of single-character edits between a and b.
std::size_t editDistance(std::string_view a, std::string_view b) {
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

// " (did you mean X?)" for the candidate a slip of a key or two away, dashes aside, so that
// "rendr" finds render, "--chanels" --channels and "help" --help; nothing for short words,
// whose near neighbours are guesses.
std::string suggestion(std::string_view typed, const std::vector<std::string>& candidates) {
  const auto bare = [](std::string_view word) {
    return word.substr(std::min(word.find_first_not_of('-'), word.size()));
  };
  const std::string_view typedBare = bare(typed);
  if (typedBare.size() < 3) return {};
  for (const std::string& candidate : candidates) {
    const std::string_view candidateBare = bare(candidate);
    if (editDistance(typedBare, candidateBare) <= (candidateBare.size() >= 5 ? 2u : 1u)) {
      return " (did you mean " + candidate + "?)";
    }
  }
  return {};
}

// A usage mistake: one line naming it and, for an unknown word, the usage below it.
int usageError(ConsoleOutput& err, const std::string& problem, bool withUsage) {
  err << "wobbletone: " << escapeForDisplay(problem);
  if (withUsage) {
    err << '\n' << usageText();
  } else {
    err << " (see wobbletone --help)\n";
  }
  return 2;
}

// Writes `text` to standard output; a write that fails (a full disk, a reader that went
// away) is exit status 2 with the reason.
int writeStandardOutput(ConsoleOutput& out, ConsoleOutput& err, std::string_view text) {
  errno = 0;
  if (out.write(text)) return 0;
  err << "wobbletone: cannot write standard output: " << std::strerror(errno != 0 ? errno : EIO) << '\n';
  return 2;
}

// What the arguments after "render" asked for.
struct ParsedRender {
  RenderRequest request;
  bool helpAsked = false;
  std::string problem;  // the first mistake, empty when none
  bool unknownWord = false;
};

ParsedRender parseRender(const std::vector<std::string>& args) {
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
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (optionsEnded || arg == "-" || !arg.starts_with('-')) {
      if (!request.recipePath.empty()) {
        note("only one recipe can be rendered at a time");
      } else {
        request.recipePath = arg;
      }
    } else if (arg == "-h" || arg == "--help") {
      parsed.helpAsked = true;
    } else {
      // --name=value, or the value in the next argument.
      const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string::npos;
      const std::string name = arg.substr(0, equals);
      const RenderOption* option = findRenderOption(name);
      if (option == nullptr) {
        if (name == "--help") {
          note("--help takes no value");
          continue;
        }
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
      std::string value;
      if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        // "--output --channels 2" forgot the file name: an option is not taken as a value
        // ("-o -" is standard output, and --name=value passes anything).
        if (args[i + 1].size() > 1 && args[i + 1].starts_with('-')) {
          std::string problem = name;
          problem.append(" needs a value before \"").append(args[i + 1]).append("\"");
          note(std::move(problem));
          continue;
        }
        value = args[++i];
      }
      std::string problem = option->apply(value, request);
      if (!problem.empty()) note(std::move(problem));
    }
  }
  if (request.outputPath.empty()) note("-o OUT.wav is required");
  if (request.recipePath.empty() == (request.demo == 0)) note("give either a recipe file or --demo N");
  // A name whose extension is no format written here would get a WAV under a misleading
  // name ("x.aiff", "x.WAV.exe"); --format says what is meant. A name without an extension
  // stays WAV, as in the save dialog.
  if (!request.fileFormat && request.outputPath != "-" && !fileFormatOfName(request.outputPath)) {
    const std::string name = request.outputPath.substr(request.outputPath.find_last_of('/') + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) {
      std::string problem = "\"";
      problem.append(name, dot).append("\" is not a format wobbletone writes (");
      problem.append(fileFormatWords(", ", " or ")).append("); --format chooses one");
      note(std::move(problem));
    }
  }
  return parsed;
}

// Writes the finished sound to standard output, whole or with one line saying why not.
int writeToStandardOutput(const AudioBuffer& buffer, FileFormat format, const FileTags& tags, ConsoleOutput& out,
                          ConsoleOutput& err) {
  const AudioFileImage image(buffer, format, tags);
  if (!image.ok()) {
    err << "wobbletone: cannot write standard output: " << image.error() << '\n';
    return 2;
  }
  errno = 0;
  bool written = true;
  for (const std::span<const std::uint8_t> piece : image.content()) {
    written = written && out.write({reinterpret_cast<const char*>(piece.data()), piece.size()});
  }
  if (written) return 0;
  err << "wobbletone: cannot write standard output: " << std::strerror(errno != 0 ? errno : EIO) << '\n';
  return 2;
}

// Prints each warning as FILE:LINE: warning: <first line> "<second line>". Recipe text
// and file names go to a terminal with their control bytes spelled out.
class WarningPrinter : public WorkbenchObserver {
 public:
  WarningPrinter(const std::string& source, ConsoleOutput& err) : source_(escapeForDisplay(source)), err_(err) {}
  void recipeWarning(int lineNumber, const std::string& firstLine, const std::string& quoted) override {
    err_ << source_ << ':' << lineNumber << ": warning: " << escapeForDisplay(firstLine) << " \""
         << escapeForDisplay(quoted) << "\"\n";
  }

 private:
  std::string source_;
  ConsoleOutput& err_;
};

int render(const RenderRequest& request, ConsoleInput& in, ConsoleOutput& out, ConsoleOutput& err) {
  // Checked before the work: a WAV file is no use on a terminal and would upset it.
  if (request.outputPath == "-" && out.isTerminal()) {
    err << "wobbletone: standard output is a terminal; redirect it or give -o FILE\n";
    return 2;
  }
  const FileFormat fileFormat =
      request.fileFormat.value_or(fileFormatOfName(request.outputPath).value_or(FileFormat::wav));
  if (const std::string why = whyFileFormatCannotBeWritten(fileFormat); !why.empty()) {
    err << "wobbletone: cannot write " << namesOf(fileFormat).label << " files: " << escapeForDisplay(why) << '\n';
    return 2;
  }
  // Writing the sound over the recipe it came from would lose the recipe (through a link
  // too, so the files are compared, not the names).
  if (request.demo == 0 && request.recipePath != "-" && request.outputPath != "-") {
    struct stat recipeFile {};
    struct stat outputFile {};
    if (::stat(request.recipePath.c_str(), &recipeFile) == 0 && ::stat(request.outputPath.c_str(), &outputFile) == 0 &&
        recipeFile.st_dev == outputFile.st_dev && recipeFile.st_ino == outputFile.st_ino) {
      err << "wobbletone: the output " << escapeForDisplay(request.outputPath)
          << " is the recipe file itself; give another -o\n";
      return 2;
    }
  }
  std::string source;
  std::string recipe;
  if (request.demo != 0) {
    source = "demo " + std::to_string(request.demo);
  } else {
    source = request.recipePath;
    const bool standardInput = request.recipePath == "-";
    const FileReadResult file = standardInput ? in.readAll() : readFile(request.recipePath);
    if (!file.ok) {
      err << "wobbletone: cannot read "
          << (standardInput ? std::string("standard input") : escapeForDisplay(request.recipePath)) << ": "
          << file.error << '\n';
      return 2;
    }
    // Read as "load recipe" reads a file: CR LF, LF or CR between lines, and text that is
    // not UTF-8 as Latin-1, so a run here and in the window see the same characters.
    recipe = decodeRecipeBytes(recipeEditorText(file.bytes)).text;
  }

  WarningPrinter printer(source, err);
  Workbench wb;
  wb.observer = &printer;
  wb.format = request.format;
  if (request.seeded) wb.noise = NoiseGenerator::seededByUser(request.seed);
  startUpBuffers(wb);
  if (request.demo != 0) {
    loadDemo(wb, request.demo);
  } else {
    wb.recipeText = recipe;
    runRecipe(wb);
  }
  if (wb.compositeBuffer.dataSize() == 0) {
    err << "wobbletone: Audio buffer empty\n";
    return 1;
  }
  // Files that hold tags name the demo or the recipe file; a recipe on standard input by
  // the name line it carries, if any.
  const FileTags tags = fileTags(request.demo != 0           ? recipeTitle(demoText(request.demo))
                                 : request.recipePath == "-" ? recipeTitle(recipe)
                                                             : recipeFileTitle(request.recipePath));
  if (request.outputPath == "-") return writeToStandardOutput(wb.compositeBuffer, fileFormat, tags, out, err);
  const FileWriteResult written = writeAudioFile(wb.compositeBuffer, fileFormat, request.outputPath, tags);
  if (!written.notice.empty()) err << "wobbletone: warning: " << escapeForDisplay(written.notice) << '\n';
  if (!written.ok) {
    err << "wobbletone: cannot write " << escapeForDisplay(request.outputPath) << ": " << written.error << '\n';
    return 2;
  }
  return 0;
}

int runRender(const std::vector<std::string>& args, ConsoleInput& in, ConsoleOutput& out, ConsoleOutput& err) {
  const ParsedRender parsed = parseRender(args);
  if (parsed.helpAsked) return writeStandardOutput(out, err, usageText());
  if (!parsed.problem.empty()) return usageError(err, parsed.problem, parsed.unknownWord);
  return render(parsed.request, in, out, err);
}

// A word the window can be given as its recipe file: an existing file, or a name ending in
// .apr (a new recipe the window would start).
bool isRecipeFileArgument(const std::string& arg) {
  struct stat info {};
  if (::stat(arg.c_str(), &info) == 0) return !S_ISDIR(info.st_mode);
  return arg.ends_with(".apr");
}

}  // namespace

std::optional<int> runCommandLine(int argc, const char* const* argv, ConsoleInput& in, ConsoleOutput& out,
                                  ConsoleOutput& err) {
  const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  if (!args.empty() && args[0] == "render") return runRender({args.begin() + 1, args.end()}, in, out, err);

  // Everything else is for the window, or --help / --version, or a mistake.
  bool helpAsked = false;
  bool versionAsked = false;
  std::string problem;
  bool unknownWord = false;
  int recipeFiles = 0;
  const auto note = [&](std::string text, bool unknown) {
    if (!problem.empty()) return;
    problem = std::move(text);
    unknownWord = unknown;
  };
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool isOption = !optionsEnded && arg.starts_with('-') && arg != "-";
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (isOption && (arg == "-h" || arg == "--help")) {
      helpAsked = true;
    } else if (isOption && arg == "--version") {
      versionAsked = true;
    } else if (isOption && isWindowOptionWithValue(arg)) {
      if (++i == args.size()) note(arg + " needs a value", false);
    } else if (isOption && isWindowOptionWithoutValue(arg)) {
      // Passed on to the window as it is.
    } else if (isOption) {
      note("unknown option \"" + arg + "\"" + suggestion(arg, {"--help", "--version"}), true);
    } else if (isRecipeFileArgument(arg)) {
      ++recipeFiles;
    } else if (!optionsEnded && arg == "render") {
      note("render must be the first argument", false);
    } else {
      struct stat info {};
      if (::stat(arg.c_str(), &info) == 0) {
        note("\"" + arg + "\" is a folder, not a recipe file", false);
      } else {
        note("unknown command \"" + arg + "\"" + suggestion(arg, {"render", "--help", "--version"}), true);
      }
    }
  }
  if (helpAsked) return writeStandardOutput(out, err, usageText());
  if (versionAsked) return writeStandardOutput(out, err, std::string("wobbletone ") + kVersionText + '\n');
  if (!problem.empty()) return usageError(err, problem, unknownWord);
  if (recipeFiles > 1) return usageError(err, "the window opens one recipe file at a time", false);
  return std::nullopt;
}

}  // namespace wobble
