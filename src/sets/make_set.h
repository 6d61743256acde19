#pragma once
// Making a set: many recipes rendered into one folder in one process, on several threads,
// each sound exactly as `render RECIPE -o FILE` makes it. One recipe that fails does not
// stop the others; each file is written whole under a temporary name and renamed, so a
// cancel leaves whole files only. The folder's manifest (set_manifest.h) records what was
// made, and an output still up to date with its recipe and the options is left as it is.
// The command line and the window call this alike.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "audio/file_format.h"
#include "core/output_format.h"
#include "sets/set_manifest.h"
#include "workbench/effect_settings.h"

namespace wobble {

// One sound of a set.
struct SetItem {
  std::string name;                   // the file name without its extension: "laser", "step-03"
  std::string recipeText;             // editor text, run as it is
  std::string title;                  // the tag title of the sound file
  std::string recipeColumn;           // the manifest's recipe column
  std::string recipePath;             // the recipe file it came from, or empty for one made here
  std::optional<std::uint64_t> seed;  // the manifest's seed column: a variation's or a surprise's
  bool writeRecipe = false;           // the text is written as NAME.apr beside the sound
  std::string readError;              // set when the recipe could not be read: the item fails with it
};

struct SetOptions {
  std::string folder;
  OutputFormat format;
  FileFormat fileFormat = FileFormat::wav;
  std::optional<EffectSettings> loudness;  // applied after each run, as `render --loudness`
  std::optional<std::uint64_t> noiseSeed;  // the noise seeded from the start, as `render --seed`
  int threads = 0;                         // 0: one per core
  bool skipUpToDate = false;               // leave outputs that are up to date
};

// A warning of a recipe line, as the interpreter reports it.
struct SetWarning {
  int lineNumber = 0;  // 0 for one no line gave (the levelling)
  std::string firstLine;
  std::string quoted;
};

enum class SetItemOutcome { Made, Skipped, Failed, NotStarted };

struct SetItemResult {
  SetItemOutcome outcome = SetItemOutcome::NotStarted;
  std::vector<SetWarning> warnings;
  std::string failure;  // why it failed, in a few words: "made no sound", "cannot write X: why"
  std::string notice;   // the save's notice of its own backup left in the folder, if any
  ManifestRow row;      // for Made and Skipped
};

// Called under the set's lock, on whichever thread finished the work.
struct SetCallbacks {
  // Each item's result, in the order of the items, as soon as it and all before it are done.
  std::function<void(std::size_t index, const SetItemResult& result)> finished;
  // After each item: how many of `total` are done (made, skipped or failed).
  std::function<void(std::size_t done, std::size_t total)> progress;
};

struct SetResult {
  std::vector<SetItemResult> items;
  bool cancelled = false;     // stopped by `cancel`: items not started are NotStarted
  std::string manifestError;  // the manifest could not be written, and why
  std::string folderNotice;   // backups that saves cut short left in the folder, if any
  std::size_t count(SetItemOutcome outcome) const;
};

// The manifest's file name in a set's folder.
inline constexpr const char* kManifestName = "manifest.tsv";

// The options text a manifest row's `options` column hashes: the program's version and
// every option that shapes the file's bytes. Two runs that give the same text make the same
// file from the same recipe.
std::string setOptionsText(const SetOptions& options, const SetItem& item);

// Makes the items' sounds in options.folder, which must exist, as NAME.EXT, EXT the file
// format's. Threads take the items in order; `cancel`, once true, lets the items under
// way finish and starts no more. Then the manifest is brought up to date: a row for each
// item made or skipped, the rows of other files still in the folder kept.
// Two items of one name are the caller's to refuse.
SetResult makeSet(const std::vector<SetItem>& items, const SetOptions& options, const std::atomic<bool>& cancel,
                  const SetCallbacks& callbacks = {});

// One per core, or 1 when the system cannot say.
int coreCount();

}  // namespace wobble
