#pragma once
// The program's state: the output format, the three buffers, the panel settings and the
// recipe text. The window shows and edits it; a headless recipe run drives it directly.
// Its actions are the free functions declared beside it (buffer_clear.h, build_waveform.h,
// build_chord.h, send_dtmf.h, operations.h, generator_control.h, output_format_change.h,
// user_actions.h).

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "audio/audio_buffer.h"
#include "core/output_format.h"
#include "core/panel_state.h"
#include "core/text_encoding.h"
#include "synth/random_source.h"
#include "workbench/workbench_observer.h"

namespace wobble {

enum class Generator { None, Waveform, Chord, Dtmf };

// Bits of Workbench::fullFlags: a buffer ran out of room.
inline constexpr int kSingleFullBit = 1;
inline constexpr int kCompositeFullBit = 2;

// The length every buffer has room for.
inline constexpr float kBufferSeconds = 20.0f;

// What the window shows of the sound beside the buffers themselves: the output format and
// its status texts, the buffers' full flags and the Play buttons' looks.
struct SoundLooks {
  OutputFormat format;
  // The status bar's three format texts (channels, resolution, rate) as the window last
  // wrote them, so that undo gives back exactly what was shown.
  std::array<std::string, 3> formatStatusTexts;
  int fullFlags = 0;
  // Whether each Play button has been given its has-data look.
  bool singleHasData = false;
  bool compositeHasData = false;

  bool operator==(const SoundLooks&) const = default;
};

// The settings the user changes: the panel, capture, and which generator reruns.
struct WorkbenchSettings {
  PanelState panel;
  Generator lastGenerator = Generator::None;
  bool captureOn = false;
  BlinkButton blinkingButton = BlinkButton::None;
  float lastDtmfDuration = 0.1f;  // seconds

  bool operator==(const WorkbenchSettings&) const = default;
};

struct RecipeState {
  std::string recipeText;  // lines separated by "\n", UTF-8
  // The encoding of the recipe file the text was last loaded from or saved to, so a save
  // writes the file back in its own form. A new text (at start, erased, a demo) is UTF-8.
  TextEncoding recipeEncoding = TextEncoding::Utf8;

  bool operator==(const RecipeState&) const = default;
};

// The parts are bases so that their fields read as the Workbench's own (wb.panel,
// wb.format); undo copies and compares each part whole.
struct Workbench : SoundLooks, WorkbenchSettings, RecipeState {
  AudioBuffer singleBuffer;
  AudioBuffer compositeBuffer;
  AudioBuffer scratchBuffer;  // where chords and DTMF tones are made one tone at a time

  // The noise styles' generator: different noise in every run unless seeded.
  NoiseGenerator noise = NoiseGenerator::seededFromClock();

  // Never null: reports go nowhere until a window attaches itself.
  WorkbenchObserver* observer = &nullObserver;

  // Asked after each line of a recipe run with the lines done and the lines in all, so a
  // long run can show how far it is; false stops the run there (the window's Cancel, Ctrl+C
  // on the command line). None: every run goes to its end.
  std::function<bool(std::size_t done, std::size_t total)> recipeProgress;

  WorkbenchObserver& report() { return *observer; }
  AudioBuffer& buffer(BufferId id) { return id == BufferId::Single ? singleBuffer : compositeBuffer; }

 private:
  static inline WorkbenchObserver nullObserver;
};

// Allocates the three buffers as start-up does: the Single buffer, the rerun of the last
// generator (none: the Single buffer is cleared), the Composite and Scratch buffers, and
// the clear of the Composite buffer.
void startUpBuffers(Workbench& workbench);

// Appends `line` as a new last line of the recipe text when capture is on: a line break
// first if the text is not empty, then the line exactly as given.
void captureLine(Workbench& workbench, const std::string& line);

}  // namespace wobble
