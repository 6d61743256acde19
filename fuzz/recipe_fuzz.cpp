// Fuzzes the recipe interpreter. An input is one format byte followed by the bytes of a
// recipe file: the file is put into the editor as loading does (its lines, read as Latin-1
// when it is not UTF-8) and run as Build Recipe does, on a Workbench that starts as the
// program does.
//
// The format byte:
//   bit 0     stereo (else mono)
//   bit 1     8 bits (else 16)
//   bits 2-3  sample rate 5513, 11025, 5513, 44100: work grows with the rate, so the
//             cheapest rate gets half of the inputs
//   bit 4     capture on: DTMF lines with a new tone duration are appended while it runs
//   bit 5     run a second time from a changed panel and a used Composite buffer; a run
//             keeps nothing from before it, so both runs must give the same result
//
// Broken invariants end the run with __builtin_trap(), which libFuzzer reports as a crash.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "recipe/recipe_file.h"
#include "recipe/recipe_keywords.h"
#include "recipe/recipe_text.h"
#include "recipe/run_recipe.h"
#include "workbench/build_waveform.h"
#include "workbench/workbench.h"

namespace {

using namespace wobble;

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "recipe_fuzz: invariant broken: %s\n", what);
  std::fflush(stderr);
  __builtin_trap();
}

constexpr std::uint32_t kNoiseSeed = 12345;
constexpr std::array<int, 4> kRates = {5513, 11025, 5513, 44100};

bool hasUpperAscii(std::string_view text) {
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') return true;
  }
  return false;
}

// Watches what a run reports and traps on anything a run must never do.
class CheckingObserver : public WorkbenchObserver {
 public:
  int lineCount = 0;
  int lastWarnedLine = 0;
  bool captureOn = false;
  std::vector<std::string> warnings;
  std::string appended;

  void reset(int lines, bool capture) {
    lineCount = lines;
    lastWarnedLine = 0;
    captureOn = capture;
    warnings.clear();
    appended.clear();
  }

  void recipeWarning(int lineNumber, const std::string& firstLine, const std::string& quoted) override {
    // One warning at most per line, from a line that exists, in line order.
    require(lineNumber >= 1 && lineNumber <= lineCount, "warning for a line outside the recipe");
    require(lineNumber > lastWarnedLine, "two warnings for one line, or out of order");
    lastWarnedLine = lineNumber;
    bool known = false;
    for (std::string_view text : kRecipeWarnings) known = known || firstLine == text;
    require(known, "unknown warning text");
    // The quoted text is the lowercased argument or keyword.
    require(!hasUpperAscii(quoted), "quoted text not lowercased");
    if (firstLine == kUnknownKeywordWarning) {
      require(!quoted.empty() && quoted.front() != '<', "skipped line reported");
      require(quoted.find(' ') == std::string::npos, "keyword holds a space");
      // An unrecognised keyword can never be one the table knows, in any case.
      for (const RecipeKeyword& keyword : kRecipeKeywords) {
        require(!equalsLowercased(quoted, keyword.word), "known keyword reported");
      }
    } else {
      require(quoted.empty() || (quoted.front() != ' ' && quoted.back() != ' '), "argument not stripped");
    }
    warnings.push_back(std::to_string(lineNumber) + firstLine + "\"" + quoted + "\"");
  }

  void recipeTextAppended(const std::string& inserted) override {
    // Only a DTMF send records, and only with capture on: "\nDTMFduration d.dd".
    require(captureOn, "recipe text appended with capture off");
    constexpr std::string_view kPrefix = "\nDTMFduration ";
    require(inserted.size() == kPrefix.size() + 4 && inserted.compare(0, kPrefix.size(), kPrefix) == 0,
            "appended line is not a DTMF duration");
    const std::string value = inserted.substr(kPrefix.size());
    require(value == "1.00" || (value[0] == '0' && value[1] == '.' && value[2] >= '0' && value[2] <= '9' &&
                                value[3] >= '0' && value[3] <= '9' && value != "0.00"),
            "DTMF duration outside 0.1..1.0 s");
    appended += inserted;
  }

  void recipeTextReplaced() override { require(false, "a run replaced the recipe text"); }
  void startBlink(BlinkButton) override { require(false, "a run started a blink"); }
  void updateSpanLabels() override { require(false, "a run changed the sample rate"); }
};

bool panelAtDefaults(const PanelState& p) { return p == PanelState{}; }

// Every byte from `from` to the capacity is silence.
bool silentFrom(const AudioBuffer& buffer, int bytesPerSample, std::size_t from) {
  const std::size_t capacity = buffer.capacity();
  if (from >= capacity) return true;
  const std::uint8_t* rest = buffer.samples() + from;
  // All bytes are equal when the range equals itself shifted by one; memcmp is fast
  // under the sanitizers, a byte loop is not.
  return rest[0] == (bytesPerSample == 1 ? 128 : 0) && std::memcmp(rest, rest + 1, capacity - from - 1) == 0;
}

// The header as allocation wrote it, the data size field aside.
bool sameHeader(const AudioBuffer& a, const AudioBuffer& b) {
  return a.blockSize() == b.blockSize() && std::memcmp(a.block(), b.block(), wav::kDataSize.offset) == 0;
}

// A Workbench fresh from start-up in one format, and the one the inputs run on. Each
// input begins from a copy of the fresh one: the copy reuses the memory, and nothing an
// earlier input left behind can reach it.
struct FormatState {
  Workbench pristine;
  Workbench work;
};

FormatState& stateFor(std::uint8_t formatByte) {
  static std::array<std::unique_ptr<FormatState>, 16> states;
  const std::size_t key = formatByte & 0x0F;
  if (!states[key]) {
    auto state = std::make_unique<FormatState>();
    state->pristine.format.channels = (formatByte & 0x01) != 0 ? 2 : 1;
    state->pristine.format.bytesPerSample = (formatByte & 0x02) != 0 ? 1 : 2;
    state->pristine.format.sampleRate = kRates[(formatByte >> 2) & 0x03];
    startUpBuffers(state->pristine);
    state->work = state->pristine;
    states[key] = std::move(state);
  }
  return *states[key];
}

void checkAfterRun(const Workbench& wb, const Workbench& pristine, const std::string& recipe,
                   const CheckingObserver& observer) {
  const int bps = wb.format.bytesPerSample;
  require(wb.format == pristine.format, "format changed");
  require(wb.captureOn == observer.captureOn, "capture changed");
  require(wb.recipeText == recipe + observer.appended, "recipe text changed other than by capture");
  require(sameHeader(wb.singleBuffer, pristine.singleBuffer) &&
              sameHeader(wb.compositeBuffer, pristine.compositeBuffer) &&
              sameHeader(wb.scratchBuffer, pristine.scratchBuffer),
          "a buffer header or size changed");

  // The run ends with a reset: panel at its defaults, no generator, Single empty.
  require(panelAtDefaults(wb.panel), "panel not at its defaults after the run");
  require(wb.lastGenerator == Generator::None, "last generator not none");
  require(wb.blinkingButton == BlinkButton::None, "a button blinks");
  require(wb.singleBuffer.dataSize() == 0 && !wb.singleHasData, "Single buffer not empty");
  require((wb.fullFlags & kSingleFullBit) == 0, "Single full bit set");
  require(silentFrom(wb.singleBuffer, bps, 0), "Single buffer holds sound after its clear");

  // The Composite buffer grows at most to its capacity - 2 bytes taken down to whole
  // frames, always by whole frames, and only its data may be non-silent.
  const std::uint32_t size = wb.compositeBuffer.dataSize();
  const auto frameSize = static_cast<std::uint32_t>(wb.compositeBuffer.frameSize());
  const std::uint32_t limit = (wb.compositeBuffer.capacity() - 2) / frameSize * frameSize;
  require(size <= limit, "Composite data beyond its limit");
  require(size % frameSize == 0, "Composite data size not whole frames");
  require((wb.fullFlags & kCompositeFullBit) == 0 || size == limit, "Composite full bit without a full buffer");
  require(!wb.compositeHasData || size > 0, "Composite has-data look without data");
  require(silentFrom(wb.compositeBuffer, bps, size), "sound past the Composite data");
  require(wb.scratchBuffer.dataSize() <= wb.scratchBuffer.capacity(), "Scratch data beyond its capacity");
}

// Settings and a Single tone a user might have left: the run's first reset must wipe
// them all.
void disturb(Workbench& wb) {
  PanelState& p = wb.panel;
  p.frequencyText = "1234.5";
  p.freqStopText = "60";
  p.styleIndex = 7;
  p.setDurationSlider(5);
  p.setAmplitudeSlider(90);
  p.sweepOn = true;
  p.fadeInOn = p.fadeOutOn = true;
  p.notesOn.fill(true);
  p.dtmfText = "*#0";
  p.setDtmfSpinValue(7);
  p.dtmfSpinLabel = "0.7";
  p.buildChordOn = true;
  p.frequencyEnabled = false;
  buildWaveformFromPanel(wb);
  wb.lastGenerator = Generator::Chord;
  wb.lastDtmfDuration = 0.7f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t formatByte = data[0];
  const bool capture = (formatByte & 0x10) != 0;
  const bool twice = (formatByte & 0x20) != 0;
  const std::string recipe =
      decodeRecipeBytes(recipeEditorText(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1))).text;
  const int lineCount = static_cast<int>(recipeLines(recipe).size());

  FormatState& state = stateFor(formatByte);
  Workbench& wb = state.work;
  wb = state.pristine;
  wb.captureOn = capture;
  wb.recipeText = recipe;
  static CheckingObserver observer;
  observer.reset(lineCount, capture);
  wb.observer = &observer;

  if (lineCount == 0) {
    // Nothing at all happens for an empty editor: no reset, no clear.
    disturb(wb);
    const Workbench before = wb;
    runRecipe(wb);
    require(wb.panel == before.panel && wb.lastGenerator == before.lastGenerator && wb.recipeText.empty() &&
                observer.warnings.empty() && wb.singleBuffer.dataSize() == before.singleBuffer.dataSize() &&
                wb.compositeBuffer.dataSize() == before.compositeBuffer.dataSize(),
            "an empty recipe changed something");
    return 0;
  }

  wb.noise.seed(kNoiseSeed);
  runRecipe(wb);
  checkAfterRun(wb, state.pristine, recipe, observer);
  if (!twice) return 0;

  const std::vector<std::string> firstWarnings = observer.warnings;
  const std::string firstAppended = observer.appended;
  const std::uint32_t firstSize = wb.compositeBuffer.dataSize();
  const std::uint8_t* composite = wb.compositeBuffer.samples();
  // Kept between inputs: a fresh block of megabytes per input costs more than the run.
  static std::vector<std::uint8_t> firstSound;
  firstSound.assign(composite, composite + wb.compositeBuffer.capacity());

  disturb(wb);
  wb.recipeText = recipe;
  observer.reset(lineCount, capture);
  wb.noise.seed(kNoiseSeed);
  runRecipe(wb);
  checkAfterRun(wb, state.pristine, recipe, observer);
  require(observer.warnings == firstWarnings, "second run warned differently");
  require(observer.appended == firstAppended, "second run captured differently");
  require(wb.compositeBuffer.dataSize() == firstSize &&
              std::memcmp(wb.compositeBuffer.samples(), firstSound.data(), firstSound.size()) == 0,
          "second run built a different sound");
  return 0;
}
