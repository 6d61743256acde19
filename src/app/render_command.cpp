#include "app/render_command.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "app/command_options.h"
#include "app/set_command.h"
#include "app/stop_signals.h"
#include "audio/encoded_file.h"
#include "core/display_text.h"
#include "core/read_file.h"
#include "recipe/load_demo.h"
#include "recipe/recipe_file.h"
#include "recipe/run_recipe.h"
#include "workbench/operations.h"
#include "workbench/workbench.h"

namespace wobble {
namespace {

// A run that takes more than a second says on a terminal how far it is, as "line N of M",
// rewritten in place and wiped at the end; elsewhere it says nothing.
class LineProgress {
 public:
  explicit LineProgress(ConsoleOutput& err)
      : err_(err), terminal_(err.isTerminal()), start_(std::chrono::steady_clock::now()) {}
  void show(std::size_t done, std::size_t total) {
    if (!terminal_ || done >= total) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < std::chrono::seconds(1)) return;
    if (shown_ && now - lastShown_ < std::chrono::milliseconds(100)) return;
    err_ << "\rwobbletone: line " << std::string_view(std::to_string(done)) << " of "
         << std::string_view(std::to_string(total));
    shown_ = true;
    lastShown_ = now;
  }
  void clear() {
    if (std::exchange(shown_, false)) err_ << "\r\x1b[K";
  }

 private:
  ConsoleOutput& err_;
  bool terminal_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastShown_{};
  bool shown_ = false;
};

constexpr std::string_view kCannotWriteStandardOutput = "wobbletone: cannot write standard output: ";

// Prints each warning as FILE:LINE: warning: <first line> "<second line>", or one that no
// line gave (--loudness) as wobbletone: warning: .... Recipe text and file names go to a
// terminal with their control bytes spelled out.
class WarningPrinter : public WorkbenchObserver {
 public:
  WarningPrinter(const std::string& source, ConsoleOutput& err) : source_(escapeForDisplay(source)), err_(err) {}
  void recipeWarning(int lineNumber, const std::string& firstLine, const std::string& quoted) override {
    if (lineNumber > 0) {
      err_ << source_ << ':' << lineNumber << ": warning: ";
    } else {
      err_ << "wobbletone: warning: ";
    }
    err_ << escapeForDisplay(firstLine) << " \"" << escapeForDisplay(quoted) << "\"\n";
  }

 private:
  std::string source_;
  ConsoleOutput& err_;
};

// Writing the sound over the recipe it came from would lose the recipe (through a link
// too, or as standard input redirected from it, so the files are compared, not the names).
bool outputIsTheRecipe(const RenderRequest& request, const ConsoleInput& in) {
  if (request.demo || request.outputPath == "-") return false;
  if (request.recipePath == "-") return in.isFileAt(request.outputPath);
  struct stat recipeFile {};
  struct stat outputFile {};
  return ::stat(request.recipePath.c_str(), &recipeFile) == 0 && ::stat(request.outputPath.c_str(), &outputFile) == 0 &&
         recipeFile.st_dev == outputFile.st_dev && recipeFile.st_ino == outputFile.st_ino;
}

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
  if (outputIsTheRecipe(request, in)) {
    err << "wobbletone: the output " << escapeForDisplay(request.outputPath)
        << " is the recipe file itself; give another -o\n";
    return 2;
  }
  std::string source;
  std::string recipe;
  if (request.demo) {
    source = "demo " + std::to_string(*request.demo);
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
    if (isBinaryContent(file.bytes)) {
      err << "wobbletone: not a recipe file: "
          << (standardInput ? std::string("standard input") : escapeForDisplay(request.recipePath)) << '\n';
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
  if (request.seed) wb.noise = NoiseGenerator::seededByUser(*request.seed);
  // Ctrl+C stops the run at its next line, before anything is written; one that comes
  // while the file is written lets it be written whole.
  const StopOnSignals stopping;
  LineProgress progress(err);
  wb.recipeProgress = [&progress](std::size_t done, std::size_t total) {
    progress.show(done, total);
    return !StopOnSignals::asked().load();
  };
  startUpBuffers(wb);
  if (request.demo) {
    loadDemo(wb, *request.demo);
  } else {
    wb.recipeText = recipe;
    runRecipe(wb);
  }
  progress.clear();
  if (StopOnSignals::asked().load()) {
    err << "wobbletone: stopped; nothing was written\n";
    return 128 + StopOnSignals::signal();
  }
  if (wb.compositeBuffer.dataSize() == 0) {
    err << "wobbletone: Audio buffer empty\n";
    return 1;
  }
  if (request.loudness) applyEffect(wb, *request.loudness);
  // Files that hold tags name the demo or the recipe file; a recipe on standard input by
  // the name line it carries, if any.
  const FileTags tags = fileTags(request.demo                ? recipeTitle(demoText(*request.demo))
                                 : request.recipePath == "-" ? recipeTitle(recipe)
                                                             : recipeFileTitle(request.recipePath));
  if (request.outputPath == "-") {
    const AudioFileImage image(wb.compositeBuffer, fileFormat, tags);
    if (!image.ok()) {
      err << kCannotWriteStandardOutput << image.error() << '\n';
      return 2;
    }
    return writeStandardOutput(out, err, image.content());
  }
  const FileWriteResult written = writeAudioFile(wb.compositeBuffer, fileFormat, request.outputPath, tags);
  if (!written.notice.empty()) err << "wobbletone: warning: " << escapeForDisplay(written.notice) << '\n';
  if (!written.ok) {
    err << "wobbletone: cannot write " << escapeForDisplay(request.outputPath) << ": " << written.error << '\n';
    return 2;
  }
  return StopOnSignals::asked().load() ? 128 + StopOnSignals::signal() : 0;
}

}  // namespace

int runRender(const std::vector<std::string>& args, ConsoleInput& in, ConsoleOutput& out, ConsoleOutput& err) {
  const ParsedRender parsed = parseRenderArguments(args);
  if (parsed.helpAsked) return writeStandardOutput(out, err, usageText());
  if (!parsed.problem.empty()) return usageError(err, parsed.problem, parsed.unknownWord);
  if (!parsed.request.folder.empty()) return runRenderSet(parsed.request, err);
  return render(parsed.request, in, out, err);
}

int writeStandardOutput(ConsoleOutput& out, ConsoleOutput& err, const FileContent& content) {
  errno = 0;
  for (const std::span<const std::uint8_t> piece : content) {
    if (!out.write({reinterpret_cast<const char*>(piece.data()), piece.size()})) {
      err << kCannotWriteStandardOutput << std::strerror(errno != 0 ? errno : EIO) << '\n';
      return 2;
    }
  }
  return 0;
}

int writeStandardOutput(ConsoleOutput& out, ConsoleOutput& err, std::string_view text) {
  return writeStandardOutput(out, err, FileContent({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
}

}  // namespace wobble
