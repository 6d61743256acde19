/*
 * Turns the command line's render and surprise sets into a list of SetItem with a matching list of
 * names for messages, then hands both to runItems. runItems refuses an unwritable format, clashing
 * output names or a folder it cannot make, then runs makeSet with Ctrl+C watched. SetReporter
 * turns makeSet's per-item and progress callbacks into lines on standard error. The `sources`
 * vector must match `items` index for index, because the reporter and the clash check look names
 * up by item index.
 */
#include "app/set_command.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "app/stop_signals.h"
#include "audio/encoded_file.h"
#include "core/display_text.h"
#include "core/read_file.h"
#include "recipe/recipe_file.h"
#include "sets/make_set.h"
#include "sets/set_recipes.h"

namespace wobble {
namespace {

// What the run says on standard error, called under the set's lock: each item's lines in
// the order of the items, and on a terminal, once the run has taken a second, a progress
// line that the other lines push aside.
class SetReporter {
 public:
  // The terminal test is made once, and the one-second delay before any progress line counts from
  // construction, which runItems does just before makeSet starts. `sources_` is held by reference,
  // so the vector must outlive the reporter.
  SetReporter(ConsoleOutput& err, const std::vector<std::string>& sources)
      : err_(err), sources_(sources), terminal_(err.isTerminal()), start_(std::chrono::steady_clock::now()) {}

  void finished(std::size_t index, const SetItemResult& result) {
    // An item with nothing to say leaves any progress line where it is. Otherwise the progress
    // line is erased first, so the item's lines start at column 0.
    if (result.warnings.empty() && result.failure.empty() && result.notice.empty()) return;
    clearProgress();
    const std::string& source = sources_[index];
    for (const SetWarning& warning : result.warnings) {
      // A line number of 0 or less means the warning belongs to no line, so it is written without
      // the FILE:LINE prefix.
      if (warning.lineNumber > 0) {
        err_ << source << ':' << warning.lineNumber << ": warning: ";
      } else {
        err_ << "wobbletone: warning: " << source << ": ";
      }
      err_ << escapeForDisplay(warning.firstLine) << " \"" << escapeForDisplay(warning.quoted) << "\"\n";
    }
    if (!result.notice.empty()) err_ << "wobbletone: warning: " << escapeForDisplay(result.notice) << '\n';
    if (!result.failure.empty()) err_ << "wobbletone: " << source << ": " << escapeForDisplay(result.failure) << '\n';
  }

  void progress(std::size_t done, std::size_t total) {
    if (!terminal_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < std::chrono::seconds(1)) return;
    // The first line after the first second is drawn at once, and so is one redrawn after
    // clearProgress. After that, redraws are at least 100 ms apart, except done == total, which is
    // always drawn so the last count shown is the true one.
    if (shown_ && done < total && now - lastShown_ < std::chrono::milliseconds(100)) return;
    // "\r" with no newline rewrites the same line on each call, and each count's text is no
    // shorter than the one before it.
    err_ << "\rwobbletone: " << std::string_view(std::to_string(done)) << " of "
         << std::string_view(std::to_string(total)) << " sounds";
    shown_ = true;
    lastShown_ = now;
  }

  void clearProgress() {
    if (!shown_) return;
    // Carriage return, then the ANSI erase-to-end-of-line sequence. Clearing `shown_` lets the
    // next progress call draw without waiting out the 100 ms.
    err_ << "\r\x1b[K";
    shown_ = false;
  }

 private:
  ConsoleOutput& err_;
  const std::vector<std::string>& sources_;
  bool terminal_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastShown_;
};

// Makes the items and says how it went; `sources` name them in messages.
int runItems(const std::vector<SetItem>& items, const std::vector<std::string>& sources, const SetOptions& options,
             ConsoleOutput& err) {
  // Checked before the folder is made, so an unwritable format leaves nothing on disk.
  if (const std::string why = whyFileFormatCannotBeWritten(options.fileFormat); !why.empty()) {
    err << "wobbletone: cannot write " << namesOf(options.fileFormat).label << " files: " << escapeForDisplay(why)
        << '\n';
    return 2;
  }
  // Two recipes of one name would write one file, the second over the first.
  std::map<std::string, std::size_t> names;
  // Items that failed to read make no file, so they can't clash. Example: a/kick.apr and
  // b/kick.apr both have the stem "kick"; the map already holds index 0, so the message names both
  // sources and the command exits 2 before any sound is made.
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].readError.empty()) continue;
    const auto [found, added] = names.emplace(items[i].name, i);
    if (!added) {
      err << "wobbletone: " << sources[found->second] << " and " << sources[i] << " would both make "
          << escapeForDisplay(items[i].name) << namesOf(options.fileFormat).extension << "; rename one\n";
      return 2;
    }
  }
  std::error_code error;
  // The error_code form doesn't throw, and a folder that already exists is not an error. The
  // is_directory test below then also catches a plain file standing at that path.
  std::filesystem::create_directories(options.folder, error);
  if (!std::filesystem::is_directory(options.folder)) {
    err << "wobbletone: cannot make the folder " << escapeForDisplay(options.folder) << ": "
        << (error ? error.message() : std::string("a file of that name is there")) << '\n';
    return 2;
  }

  SetReporter reporter(err, sources);
  SetResult result;
  {
    // Signals are watched only while makeSet runs. The progress line is erased inside this scope,
    // before the summary lines below are written.
    const StopOnSignals stopping;
    result = makeSet(items, options, StopOnSignals::asked(),
                     {[&](std::size_t index, const SetItemResult& item) { reporter.finished(index, item); },
                      [&](std::size_t done, std::size_t total) { reporter.progress(done, total); }});
    reporter.clearProgress();
  }
  if (!result.folderNotice.empty()) err << "wobbletone: warning: " << escapeForDisplay(result.folderNotice) << '\n';
  // Later checks overwrite earlier ones. For example, some failures (1) plus a manifest error (2)
  // give 2, and a Ctrl+C stop then gives 128 + the signal number.
  int status = 0;
  const std::size_t failed = result.count(SetItemOutcome::Failed);
  if (failed > 0) {
    err << "wobbletone: " << std::string_view(std::to_string(failed)) << " of "
        << std::string_view(std::to_string(items.size())) << " sounds failed; the others were made\n";
    status = 1;
  }
  if (!result.manifestError.empty()) {
    err << "wobbletone: " << escapeForDisplay(result.manifestError) << '\n';
    status = 2;
  }
  if (result.cancelled) {
    const std::size_t made = result.count(SetItemOutcome::Made);
    err << "wobbletone: stopped; " << std::string_view(std::to_string(made)) << " of "
        << std::string_view(std::to_string(items.size())) << " sounds made, each whole\n";
    status = 128 + StopOnSignals::signal();
  }
  return status;
}

// Joins with exactly one slash: "out" and "out/" both give "out/x.apr". The result is escaped and
// is used only to name an item in messages.
std::string inFolder(const std::string& folder, const std::string& name) {
  return escapeForDisplay(folder.ends_with('/') ? folder + name : folder + '/' + name);
}

}  // namespace

// Each path gives one item, or one per variation with --variations. A file that can't be read, or
// whose bytes look binary, is still listed as an item carrying readError instead of ending the
// command, so every other recipe is still made.
int runRenderSet(const RenderRequest& request, ConsoleOutput& err) {
  std::vector<SetItem> items;
  std::vector<std::string> sources;
  for (const std::string& path : request.recipePaths) {
    const std::string stem = recipeFileTitle(path);
    const FileReadResult file = readFile(path);
    std::string readError;
    if (!file.ok) {
      readError = "cannot read: " + file.error;
    } else if (isBinaryContent(file.bytes)) {
      readError = "not a recipe file";
    }
    if (!readError.empty()) {
      SetItem failed;
      failed.name = stem;
      failed.readError = readError;
      items.push_back(failed);
      sources.push_back(escapeForDisplay(path));
      continue;
    }
    // Read as "load recipe" reads a file, as the single render does.
    std::string recipe = decodeRecipeBytes(recipeEditorText(file.bytes)).text;
    if (request.variations) {
      VariationPlan plan;
      plan.stem = stem;
      plan.recipeText = std::move(recipe);
      plan.recipeColumn = path;
      plan.recipePath = path;
      plan.count = *request.variations;
      // Without --seed, the variations start from seed 1.
      plan.firstSeed = request.seed.value_or(1);
      plan.loudness = request.loudness;
      plan.writeRecipes = request.writeRecipes;
      plan.sampleRate = request.format.sampleRate;
      for (SetItem& item : variationItems(plan)) {
        // A variation is named in messages by the recipe it writes into the output folder, not by
        // the file it came from.
        sources.push_back(inFolder(request.folder, item.name + ".apr"));
        items.push_back(std::move(item));
      }
      continue;
    }
    SetItem item;
    item.name = stem;
    item.recipeText = std::move(recipe);
    item.title = stem;
    item.recipeColumn = path;
    item.recipePath = path;
    item.seed = request.seed;
    items.push_back(std::move(item));
    sources.push_back(escapeForDisplay(path));
  }
  SetOptions options;
  options.folder = request.folder;
  options.format = request.format;
  options.fileFormat = request.fileFormat.value_or(FileFormat::wav);
  // A variation carries its seed and its level in its own recipe.
  if (!request.variations) {
    options.loudness = request.loudness;
    options.noiseSeed = request.seed;
  }
  // 0 when -j is absent, leaving makeSet to pick the thread count.
  options.threads = request.jobs.value_or(0);
  // Files that are already up to date are skipped unless --force is given.
  options.skipUpToDate = !request.force;
  return runItems(items, sources, options, err);
}

int runSurpriseSet(SurpriseKind kind, std::uint64_t firstSeed, int count, const RenderRequest& sound,
                   ConsoleOutput& err) {
  // The loudness goes into each surprise item's own making here, so options.loudness and
  // options.noiseSeed stay unset. skipUpToDate keeps its default.
  const std::vector<SetItem> items = surpriseItems(kind, firstSeed, count, sound.format.sampleRate, sound.loudness);
  std::vector<std::string> sources;
  for (const SetItem& item : items) sources.push_back(inFolder(sound.folder, item.recipeColumn));
  SetOptions options;
  options.folder = sound.folder;
  options.format = sound.format;
  options.fileFormat = sound.fileFormat.value_or(FileFormat::wav);
  options.threads = sound.jobs.value_or(0);
  return runItems(items, sources, options, err);
}

}  // namespace wobble
