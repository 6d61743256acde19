#include "app/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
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

// The help text; the rate option lists the rates of the one rate table.
std::string usageText() {
  std::string rateOption = "--rate " + sampleRateTexts("|", "|");
  rateOption.resize(std::max<std::size_t>(rateOption.size() + 1, 46), ' ');
  std::string formatOption = "--format " + fileFormatWords("|", "|");
  formatOption.resize(std::max<std::size_t>(formatOption.size() + 1, 46), ' ');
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
         "Options:\n"
         "  --channels 1|2                                mono (default) or stereo\n"
         "  --bits 8|16                                   sample width, default 16\n"
         "  " +
         rateOption +
         "samples per second, default 44100\n"
         "  " +
         formatOption +
         "file format, default from OUT's extension\n"
         "  --seed N                                      seed the noise styles for repeatable files\n"
         "\n"
         "Exit status: 0 written; 1 the recipe made no sound (\"Audio buffer empty\", no file);\n"
         "2 a usage error or a file that could not be read or written.\n";
}

// Prints each warning as FILE:LINE: warning: <first line> "<second line>". Recipe text
// and file names go to a terminal with their control bytes spelled out.
class WarningPrinter : public WorkbenchObserver {
 public:
  WarningPrinter(const std::string& source, std::ostream& err) : source_(escapeForDisplay(source)), err_(err) {}
  void recipeWarning(int lineNumber, const std::string& firstLine, const std::string& quoted) override {
    err_ << source_ << ':' << lineNumber << ": warning: " << escapeForDisplay(firstLine) << " \""
         << escapeForDisplay(quoted) << "\"\n";
  }

 private:
  std::string source_;
  std::ostream& err_;
};

struct RenderRequest {
  std::string recipePath;  // "-" for standard input
  int demo = 0;
  std::string outputPath;
  OutputFormat format;
  std::optional<FileFormat> fileFormat;  // from --format; otherwise the output's extension
  bool seeded = false;
  std::uint32_t seed = 0;
};

bool parseWholeNumber(const std::string& text, long long low, long long high, long long& value) {
  if (text.empty() || text.size() > 18) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  value = std::stoll(text);
  return value >= low && value <= high;
}

// Fills `request` from the arguments after "render"; an empty result means success.
std::string parseRender(const std::vector<std::string>& args, RenderRequest& request) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    std::string text;
    long long number = 0;
    if (arg == "-o" || arg == "--output") {
      if (!value(request.outputPath)) return "-o needs a file name";
    } else if (arg == "--demo") {
      if (!value(text) || !parseWholeNumber(text, 1, kDemoCount, number)) return "--demo takes a number from 1 to 12";
      request.demo = static_cast<int>(number);
    } else if (arg == "--channels") {
      if (!value(text) || (text != "1" && text != "2")) return "--channels takes 1 or 2";
      request.format.channels = text == "1" ? 1 : 2;
    } else if (arg == "--bits") {
      if (!value(text) || (text != "8" && text != "16")) return "--bits takes 8 or 16";
      request.format.bytesPerSample = text == "8" ? 1 : 2;
    } else if (arg == "--rate") {
      if (!value(text)) return "--rate needs a value";
      const SampleRateChoice* choice = findSampleRate(text);
      if (choice == nullptr) return "--rate takes " + sampleRateTexts(", ", " or ");
      request.format.sampleRate = choice->rate;
    } else if (arg == "--format") {
      if (!value(text) || !(request.fileFormat = fileFormatNamed(text))) {
        return "--format takes " + fileFormatWords(", ", " or ");
      }
    } else if (arg == "--seed") {
      if (!value(text) || !parseWholeNumber(text, 0, 4294967295LL, number)) return "--seed takes a whole number";
      request.seeded = true;
      request.seed = static_cast<std::uint32_t>(number);
    } else if (arg == "-" || (arg.rfind("-", 0) != 0)) {
      if (!request.recipePath.empty()) return "only one recipe can be rendered at a time";
      request.recipePath = arg;
    } else {
      return "unknown option " + arg;
    }
  }
  if (request.outputPath.empty()) return "-o OUT.wav is required";
  if (request.recipePath.empty() == (request.demo == 0)) return "give either a recipe file or --demo N";
  return {};
}

// Reads the rest of `in`. A read that fails (a folder given as the recipe, an I/O error)
// ends as badbit here; the stream-buffer iterators would let the exception out instead.
bool readAll(std::istream& in, std::string& bytes) {
  char chunk[65536];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
  return !in.bad();
}

int render(const RenderRequest& request, std::istream& in, std::ostream& out, std::ostream& err) {
  // Checked before the work: a WAV file is no use on a terminal and would upset it.
  if (request.outputPath == "-" && &out == &std::cout && ::isatty(STDOUT_FILENO) != 0) {
    err << "wobbletone: standard output is a terminal; redirect it or give -o FILE\n";
    return 2;
  }
  const FileFormat fileFormat =
      request.fileFormat.value_or(fileFormatOfName(request.outputPath).value_or(FileFormat::wav));
  if (!canWriteFileFormat(fileFormat)) {
    err << "wobbletone: the installed libsndfile cannot write " << namesOf(fileFormat).label << " files\n";
    return 2;
  }
  std::string source;
  std::string recipe;
  if (request.demo != 0) {
    source = "demo " + std::to_string(request.demo);
  } else {
    source = request.recipePath;
    std::string bytes;
    if (request.recipePath == "-") {
      if (!readAll(in, bytes)) {
        err << "wobbletone: cannot read standard input\n";
        return 2;
      }
    } else {
      FileReadResult file = readFile(request.recipePath);
      if (!file.ok) {
        err << "wobbletone: cannot read " << escapeForDisplay(request.recipePath) << ": " << file.error << '\n';
        return 2;
      }
      bytes = std::move(file.bytes);
    }
    // Read as "load recipe" reads a file: CR LF, LF or CR between lines, and text that is
    // not UTF-8 as Latin-1, so a run here and in the window see the same characters.
    recipe = decodeRecipeBytes(recipeEditorText(bytes)).text;
  }

  WarningPrinter printer(source, err);
  Workbench wb;
  wb.observer = &printer;
  wb.format = request.format;
  if (request.seeded) wb.noise.seed(request.seed);
  startUpBuffers(wb);
  if (request.demo != 0) {
    loadDemo(wb, request.demo);
  } else {
    wb.recipeText = recipe;
    runRecipe(wb);
  }
  if (wb.compositeBuffer.dataSize() == 0) {
    err << "Audio buffer empty\n";
    return 1;
  }
  if (request.outputPath == "-") {
    const AudioFileImage image(wb.compositeBuffer, fileFormat);
    if (!image.ok()) {
      err << "wobbletone: cannot write standard output: " << image.error() << '\n';
      return 2;
    }
    for (const std::span<const std::uint8_t> piece : image.content()) {
      out.write(reinterpret_cast<const char*>(piece.data()), static_cast<std::streamsize>(piece.size()));
    }
    out.flush();
    if (!out) {
      err << "wobbletone: cannot write standard output: " << std::strerror(errno) << '\n';
      return 2;
    }
    return 0;
  }
  const FileWriteResult written = writeAudioFile(wb.compositeBuffer, fileFormat, request.outputPath);
  if (!written.ok) {
    err << "wobbletone: cannot write " << escapeForDisplay(request.outputPath) << ": " << written.error << '\n';
    return 2;
  }
  return 0;
}

}  // namespace

std::optional<int> runCommandLine(int argc, const char* const* argv, std::istream& in, std::ostream& out,
                                  std::ostream& err) {
  if (argc < 2) return std::nullopt;
  const std::string command = argv[1];
  if (command == "--help" || command == "-h") {
    out << usageText();
    return 0;
  }
  if (command == "--version") {
    out << "wobbletone " << kVersionText << '\n';
    return 0;
  }
  if (command != "render") return std::nullopt;
  std::vector<std::string> args(argv + 2, argv + argc);
  RenderRequest request;
  const std::string problem = parseRender(args, request);
  if (!problem.empty()) {
    // A problem may quote an argument.
    err << "wobbletone: " << escapeForDisplay(problem) << " (see wobbletone --help)\n";
    return 2;
  }
  return render(request, in, out, err);
}

}  // namespace wobble
