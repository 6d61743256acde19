/*
 * Makes a set of sound files in one folder from a list of recipes, in parallel, and keeps a
 * manifest row for each file made. makeSet reads the old manifest into rows keyed by sound file
 * name. Worker threads then take item indexes one at a time and call makeOne. makeOne skips an
 * item whose row, options hash and file times show it is up to date; otherwise it runs the recipe
 * on a fresh Workbench, applies loudness, writes the recipe and then the sound, and fills a new
 * row. Results are stored by index under one lock, and the rows are merged back into the manifest
 * at the end.
 */
#include "sets/make_set.h"

#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>

#include "audio/encoded_file.h"
#include "core/number_text.h"
#include "core/read_file.h"
#include "core/save_file.h"
#include "core/version.h"
#include "recipe/recipe_file.h"
#include "recipe/run_recipe.h"
#include "synth/loudness_meter.h"
#include "workbench/operations.h"
#include "workbench/workbench.h"

namespace wobble {
namespace {

// Passes each recipe warning the workbench reports into the item's own warnings vector, held by
// reference, which makeOne keeps alive for as long as the collector.
class WarningCollector : public WorkbenchObserver {
 public:
  explicit WarningCollector(std::vector<SetWarning>& warnings) : warnings_(warnings) {}
  void recipeWarning(int lineNumber, const std::string& firstLine, const std::string& quoted) override {
    warnings_.push_back({lineNumber, firstLine, quoted});
  }

 private:
  std::vector<SetWarning>& warnings_;
};

// An absent seed is written as "-", so two runs without a seed give equal text in both the
// manifest and the options hash.
std::string seedText(const std::optional<std::uint64_t>& seed) { return seed ? std::to_string(*seed) : "-"; }

bool statOf(const std::string& path, struct stat& info) { return ::stat(path.c_str(), &info) == 0; }

// Compares modification times by seconds, then by nanoseconds; equal times count as not newer.
bool newerThan(const struct stat& a, const struct stat& b) {
  if (a.st_mtim.tv_sec != b.st_mtim.tv_sec) return a.st_mtim.tv_sec > b.st_mtim.tv_sec;
  return a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

// Same device and inode, so two spellings of one path, or a link to the file, count as one file;
// false if either stat fails.
bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return statOf(a, first) && statOf(b, second) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The file is there, made after the recipe it came from.
bool madeAfter(const std::string& path, const struct stat* recipe) {
  struct stat made {};
  // S_ISREG turns away a directory of that name; with no recipe file (null), a regular file being
  // there is enough.
  return statOf(path, made) && S_ISREG(made.st_mode) && (recipe == nullptr || newerThan(made, *recipe));
}

// Peak of the samples in dBFS: 16-bit ones over 32768, 8-bit ones less 128 over 128.
double peakDecibels(const AudioBuffer& buffer) {
  // 8-bit samples are unsigned around 128, and 16-bit ones are read as little-endian signed pairs,
  // with a trailing odd byte ignored; a largest level of 16384 gives 20*log10(0.5), about -6.02
  // dB, and silence gives minus infinity.
  const std::uint8_t* samples = buffer.samples();
  const std::uint32_t size = buffer.dataSize();
  int largest = 0;
  double fullScale = 32768.0;
  if (buffer.bytesPerSample() == 1) {
    fullScale = 128.0;
    for (std::uint32_t i = 0; i < size; ++i) largest = std::max(largest, std::abs(static_cast<int>(samples[i]) - 128));
  } else {
    for (std::uint32_t i = 0; i + 1 < size; i += 2) {
      const auto level = static_cast<std::int16_t>(samples[i] | (samples[i + 1] << 8));
      largest = std::max(largest, std::abs(static_cast<int>(level)));
    }
  }
  return largest == 0 ? -INFINITY : 20.0 * std::log10(largest / fullScale);
}

struct ItemPaths {
  std::string soundName;
  std::string sound;
  std::string recipe;
};

ItemPaths pathsOf(const SetItem& item, const SetOptions& options) {
  // The slash is added only when missing; for folder "out" and item "coin", the sound is
  // "out/coin" plus the format's extension, and the recipe is "out/coin.apr".
  const std::string folder = options.folder.ends_with('/') ? options.folder : options.folder + '/';
  const std::string soundName = item.name + std::string(namesOf(options.fileFormat).extension);
  return {soundName, folder + soundName, folder + item.name + ".apr"};
}

// Needs an old row with the same options hash, recipe column and seed text, and outputs newer than
// the recipe file; a recipe file that cannot be stat'ed means the item is made again.
bool upToDate(const SetItem& item, const ItemPaths& paths, const ManifestRow* old, const std::string& options) {
  if (old == nullptr || old->options != options || old->recipe != item.recipeColumn ||
      old->seed != seedText(item.seed)) {
    return false;
  }
  struct stat recipe {};
  if (!item.recipePath.empty() && !statOf(item.recipePath, recipe)) return false;
  const struct stat* since = item.recipePath.empty() ? nullptr : &recipe;
  return madeAfter(paths.sound, since) && (!item.writeRecipe || madeAfter(paths.recipe, since));
}

SetItemResult makeOne(const SetItem& item, const SetOptions& options, const ManifestRow* old) {
  SetItemResult result;
  // Failed is set first, so every early return below reports a failure; only the skip and the full
  // path change it.
  result.outcome = SetItemOutcome::Failed;
  if (!item.readError.empty()) {
    result.failure = item.readError;
    return result;
  }
  const ItemPaths paths = pathsOf(item, options);
  // The options text includes the program version, so a new version makes every item again.
  const std::string optionsHash = hashText(setOptionsText(options, item));
  if (options.skipUpToDate && upToDate(item, paths, old, optionsHash)) {
    result.outcome = SetItemOutcome::Skipped;
    result.row = *old;
    return result;
  }
  // Writing over the recipe being read would lose it.
  if (!item.recipePath.empty()) {
    // When no recipe is written, the second target is empty and the check passes over it.
    for (const std::string& target : {paths.sound, item.writeRecipe ? paths.recipe : std::string()}) {
      if (!target.empty() && sameFile(item.recipePath, target)) {
        result.failure = "the output " + target + " is the recipe file itself";
        return result;
      }
    }
  }

  WarningCollector collector(result.warnings);
  // Each item gets its own Workbench, so threads share no synthesis state; a user noise seed makes
  // the noise repeat from run to run.
  Workbench wb;
  wb.observer = &collector;
  wb.format = options.format;
  if (options.noiseSeed) wb.noise = NoiseGenerator::seededByUser(*options.noiseSeed);
  startUpBuffers(wb);
  wb.recipeText = item.recipeText;
  runRecipe(wb);
  // A recipe that yields no samples fails before any file is written.
  if (wb.compositeBuffer.dataSize() == 0) {
    result.failure = "made no sound";
    return result;
  }
  if (options.loudness) applyEffect(wb, *options.loudness);

  // The recipe first, so the sound is the newer of the two.
  if (item.writeRecipe) {
    const std::string bytes = encodeRecipeText(recipeFileBytes(item.recipeText), TextEncoding::Utf8).bytes;
    const FileWriteResult written = saveFile(
        paths.recipe, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), FolderChecks::Once);
    if (!written.notice.empty()) result.notice = written.notice;
    if (!written.ok) {
      result.failure = "cannot write " + paths.recipe + ": " + written.error;
      return result;
    }
  }
  const AudioBuffer& sound = wb.compositeBuffer;
  const AudioFileImage image(sound, options.fileFormat, fileTags(item.title));
  if (!image.ok()) {
    result.failure = "cannot write " + paths.sound + ": " + image.error();
    return result;
  }
  const FileWriteResult written = saveFile(paths.sound, image.content(), FolderChecks::Once);
  if (!written.notice.empty()) result.notice = written.notice;
  if (!written.ok) {
    result.failure = "cannot write " + paths.sound + ": " + written.error;
    return result;
  }

  const OutputFormat made{sound.channels(), sound.bytesPerSample(), sound.sampleRate()};
  // Frames are bytes over frame size: 88200 bytes of 2-byte frames at 44100 Hz are 44100 frames,
  // written as "1.000" seconds.
  const double frames = static_cast<double>(sound.dataSize()) / sound.frameSize();
  result.outcome = SetItemOutcome::Made;
  result.row = {paths.soundName,
                item.recipeColumn,
                seedText(item.seed),
                formatFixed(frames / made.sampleRate, 3),
                decibelText(maxMomentaryLoudness(sound, made)),
                decibelText(peakDecibels(sound)),
                std::string(namesOf(options.fileFormat).word),
                std::to_string(made.sampleRate),
                std::to_string(made.channels),
                std::to_string(made.bytesPerSample * 8),
                optionsHash};
  return result;
}

}  // namespace

std::size_t SetResult::count(SetItemOutcome outcome) const {
  return static_cast<std::size_t>(
      std::count_if(items.begin(), items.end(), [&](const SetItemResult& item) { return item.outcome == outcome; }));
}

std::string setOptionsText(const SetOptions& options, const SetItem& item) {
  std::string text = std::string("wobbletone ") + kVersionText;
  text += "\nformat " + std::string(namesOf(options.fileFormat).word);
  text += "\nrate " + std::to_string(options.format.sampleRate);
  text += "\nchannels " + std::to_string(options.format.channels);
  text += "\nbits " + std::to_string(options.format.bytesPerSample * 8);
  text += "\nloudness " + (options.loudness ? effectLine(*options.loudness) : std::string("-"));
  text += "\nnoise seed " + seedText(options.noiseSeed);
  text += "\nseed " + seedText(item.seed);
  text += "\nrecipe written " + std::string(item.writeRecipe ? "yes" : "no");
  text += '\n';
  return text;
}

int coreCount() {
  cpu_set_t cpus;
  // The affinity mask counts the cores this process may use; hardware_concurrency can return 0, so
  // the fallback is at least 1.
  if (::sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 0) return CPU_COUNT(&cpus);
  return std::max(1u, std::thread::hardware_concurrency());
}

SetResult makeSet(const std::vector<SetItem>& items, const SetOptions& options, const std::atomic<bool>& cancel,
                  const SetCallbacks& callbacks) {
  SetResult result;
  result.items.resize(items.size());
  const std::string folder = options.folder.ends_with('/') ? options.folder : options.folder + '/';
  const std::string manifestPath = folder + kManifestName;

  // The folder's leftovers are looked for once, not at each of its many saves.
  result.folderNotice = prepareFolderForSaves(options.folder);
  const FileReadResult oldFile = readFile(manifestPath);
  // A missing or unreadable manifest counts as empty, so every row is new.
  const std::string oldText = oldFile.ok ? oldFile.bytes : std::string();
  std::map<std::string, ManifestRow> rows;
  for (ManifestRow& row : readManifest(oldText)) {
    // The key is copied out before the row is moved, so it never reads a moved-from name.
    std::string name = row.name;
    rows.emplace(std::move(name), std::move(row));
  }
  // The map is not changed while workers run, so the pointers it returns stay valid throughout.
  const auto oldRow = [&](const SetItem& item) -> const ManifestRow* {
    const auto found = rows.find(pathsOf(item, options).soundName);
    return found == rows.end() ? nullptr : &found->second;
  };

  std::mutex lock;
  std::atomic<std::size_t> next{0};
  std::vector<bool> done(items.size(), false);
  std::size_t doneCount = 0;
  std::size_t reported = 0;
  const auto work = [&] {
    for (;;) {
      // Cancelling stops new items from being taken; items already taken still finish.
      if (cancel.load()) return;
      const std::size_t index = next.fetch_add(1);
      if (index >= items.size()) return;
      SetItemResult made;
      // An item that runs out of memory (or meets another error thrown below) fails alone;
      // the rows are only read meanwhile.
      try {
        made = makeOne(items[index], options, oldRow(items[index]));
      } catch (const std::bad_alloc&) {
        made = {};
        made.outcome = SetItemOutcome::Failed;
        made.failure = "out of memory";
      } catch (const std::exception& error) {
        made = {};
        made.outcome = SetItemOutcome::Failed;
        made.failure = error.what();
      }
      const std::lock_guard<std::mutex> hold(lock);
      result.items[index] = std::move(made);
      done[index] = true;
      ++doneCount;
      if (callbacks.progress) callbacks.progress(doneCount, items.size());
      // finished is called in item order even when items end out of order: if items end in the
      // order 2, 0, 1, nothing is reported after 2, item 0 is reported after 0, and items 1 and 2
      // after 1. Both callbacks run under the lock.
      while (reported < items.size() && done[reported]) {
        if (callbacks.finished) callbacks.finished(reported, result.items[reported]);
        ++reported;
      }
    }
  };
  // A thread count of zero or less means one per core; there are never more threads than items,
  // and the calling thread is one of the workers.
  const int wanted = options.threads > 0 ? options.threads : coreCount();
  const std::size_t threadCount = std::min<std::size_t>(static_cast<std::size_t>(std::max(wanted, 1)), items.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < threadCount; ++i) threads.emplace_back(work);
  if (threadCount > 0) work();
  for (std::thread& thread : threads) thread.join();
  // Any item that was never reported, because it was never taken before the cancel, marks the run
  // cancelled.
  result.cancelled = reported < items.size();

  // The rows of this run replace the old ones of the same names; a file no longer in the
  // folder loses its row.
  for (const SetItemResult& item : result.items) {
    // Only made items replace rows; skipped and failed items leave their old rows in place.
    if (item.outcome == SetItemOutcome::Made) rows[item.row.name] = item.row;
  }
  std::vector<ManifestRow> kept;
  for (auto& [name, row] : rows) {
    struct stat info {};
    // A row is kept only while a file of its name still exists in the folder.
    if (statOf(folder + name, info)) kept.push_back(row);
  }
  const std::string text = manifestText(std::move(kept));
  // An unchanged manifest is not rewritten, so its time stays as it was.
  if (text != oldText) {
    const FileWriteResult written = saveFile(
        manifestPath, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), FolderChecks::Once);
    if (!written.ok) result.manifestError = "cannot write " + manifestPath + ": " + written.error;
  }
  finishFolderOfSaves(options.folder);
  return result;
}

}  // namespace wobble
