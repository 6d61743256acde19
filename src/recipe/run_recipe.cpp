#include "recipe/run_recipe.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/number_text.h"
#include "recipe/recipe_keywords.h"
#include "recipe/recipe_text.h"
#include "synth/random_source.h"
#include "synth/wave_style.h"
#include "workbench/buffer_clear.h"
#include "workbench/build_chord.h"
#include "workbench/effect_settings.h"
#include "workbench/generator_control.h"
#include "workbench/operations.h"
#include "workbench/send_dtmf.h"
#include "workbench/shape_settings.h"

namespace wobble {

struct RecipeStep {
  explicit RecipeStep(Workbench& workbench) : wb(workbench) {}

  Workbench& wb;
  int lineNumber = 0;
  RecipeLine line;
  // A generator setting changed since the Single buffer was last built: the next
  // operation rebuilds it first.
  bool rebuildPending = false;

  void warn(std::string_view firstLine, const std::string& quoted) const {
    wb.report().recipeWarning(lineNumber, std::string(firstLine), quoted);
  }
};

namespace {

// A decimal argument in tenths: the leading number as a 32-bit float, times 10, halves
// to even (0.25 gives 2).
int tenths(const std::string& argument) { return roundHalfEvenToInt(readLeadingNumber(argument) * 10.0f); }

// "on" or "off"; anything else is reported and changes nothing.
bool readSwitch(const RecipeStep& step, std::string_view warning, bool& target) {
  const std::string& argument = step.line.argument;
  if (argument == "on" || argument == "off") {
    target = argument == "on";
    return true;
  }
  step.warn(warning, argument);
  return false;
}

// Each pair of adjacent spaces becomes one, scanning from the left.
std::string squeezeSpaces(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == ' ' && i + 1 < text.size() && text[i + 1] == ' ') ++i;
  }
  return out;
}

// The index in `names` of the name a lowercased argument spells in any case, or -1.
template <std::size_t N>
int indexOfName(const std::array<std::string_view, N>& names, std::string_view argument) {
  for (std::size_t i = 0; i < N; ++i) {
    if (equalsLowercased(argument, names[i])) return static_cast<int>(i);
  }
  return -1;
}

void setFrequency(RecipeStep& step) {
  step.wb.panel.frequencyText = step.line.argument;
  step.rebuildPending = true;
}

// Recipes name a style as the style list does.
void setStyle(RecipeStep& step) {
  const int index = indexOfName(kStyleListNames, step.line.argument);
  if (index >= 0) {
    step.wb.panel.styleIndex = index;
  } else {
    step.warn(kUnknownStyleWarning, step.line.argument);
  }
  step.rebuildPending = true;
}

void setDuration(RecipeStep& step) {
  step.wb.panel.setDurationSlider(tenths(step.line.argument));
  step.rebuildPending = true;
}

void setAmplitude(RecipeStep& step) {
  const std::int64_t percent = readLeadingInteger(step.line.argument);
  step.wb.panel.setAmplitudeSlider(static_cast<int>(std::clamp<std::int64_t>(percent + 1, 1, kAmplitudeSliderMax)));
  step.rebuildPending = true;
}

void setDtmfDuration(RecipeStep& step) {
  step.wb.panel.setDtmfSpinValue(tenths(step.line.argument));
  step.wb.panel.dtmfSpinLabel = step.line.argument;
}

void setSweep(RecipeStep& step) {
  PanelState& panel = step.wb.panel;
  bool on = panel.sweepOn;
  if (readSwitch(step, kSweepSwitchWarning, on)) {
    panel.sweepOn = on;
  }
  step.rebuildPending = true;
}

void setFadeIn(RecipeStep& step) {
  readSwitch(step, kFadeInSwitchWarning, step.wb.panel.fadeInOn);
  step.rebuildPending = true;
}

void setFadeOut(RecipeStep& step) {
  readSwitch(step, kFadeOutSwitchWarning, step.wb.panel.fadeOutOn);
  step.rebuildPending = true;
}

void setSmooth(RecipeStep& step) {
  readSwitch(step, kSmoothSwitchWarning, step.wb.panel.smoothOn);
  step.rebuildPending = true;
}

void setFreqStop(RecipeStep& step) {
  step.wb.panel.freqStopText = step.line.argument;
  step.rebuildPending = true;
}

void selectWaveform(RecipeStep& step) {
  // Selected only: the next operation builds the tone.
  step.wb.lastGenerator = Generator::Waveform;
  step.rebuildPending = true;
}

void buildChordFromLine(RecipeStep& step) {
  Workbench& wb = step.wb;
  step.rebuildPending = false;
  // Twice, so runs of up to four spaces become one.
  const std::string notes = squeezeSpaces(squeezeSpaces(step.line.argument));
  wb.panel.notesOn.fill(false);
  std::size_t start = 0;
  while (start <= notes.size()) {
    const std::size_t end = std::min(notes.find(' ', start), notes.size());
    const std::string_view field = std::string_view(notes).substr(start, end - start);
    if (field.empty()) break;  // the end of the list, or a run of five or more spaces
    const int note = indexOfName(kNoteCaptions, field);
    if (note < 0) {
      step.warn(kChordNoteWarning, notes);
      break;
    }
    wb.panel.notesOn[static_cast<std::size_t>(note)] = true;
    start = end + 1;
  }
  wb.report().panelChanged();
  buildChord(wb);
  wb.lastGenerator = Generator::Chord;
}

void sendKeys(RecipeStep& step) {
  step.wb.panel.dtmfText = step.line.argument;
  sendDtmf(step.wb);
  step.wb.lastGenerator = Generator::Dtmf;
  step.rebuildPending = false;
}

template <BufferOperation kOperation>
void applyOperationLine(RecipeStep& step) {
  if (step.rebuildPending) {
    step.rebuildPending = false;
    rerunLastGenerator(step.wb);
  }
  applyOperation(step.wb, kOperation);
}

void resetPanel(RecipeStep& step) { resetToDefaults(step.wb); }

// A shape line sets its numbers; one it cannot read is reported and changes nothing.
template <ShapeSetting kSetting>
void setShape(RecipeStep& step) {
  const ShapeKeyword& keyword = shapeKeyword(kSetting);
  if (!readShapeArgument(keyword, step.line.argument, step.wb.panel)) {
    step.warn(keyword.warning, step.line.argument);
  }
  step.rebuildPending = true;
}

// An effect line works on the Composite buffer as it stands; one it cannot read is reported
// and skipped. The Single buffer plays no part, so a pending rebuild waits for the next
// operation.
template <Effect kEffect>
void applyEffectLine(RecipeStep& step) {
  const EffectKeyword& keyword = effectKeyword(kEffect);
  // A line that is the keyword alone splits into the keyword as its own argument.
  const std::string& argument = step.line.argument;
  const std::string_view numbers = argument == step.line.keyword ? std::string_view() : std::string_view(argument);
  EffectSettings settings;
  if (readEffectArgument(keyword, numbers, step.wb.format.sampleRate, settings)) {
    applyEffect(step.wb, settings, step.lineNumber, numbers);
  } else {
    step.warn(keyword.warning, argument);
  }
}

// A Seed line seeds the noise from here on, as `render --seed` seeds it from the start, so
// a recipe that carries one sounds the same on every run and machine. The next operation
// rebuilds the Single buffer, as after a setting, so that its noise is drawn from the seed.
// A line it cannot read is reported and changes nothing.
void seedNoise(RecipeStep& step) {
  const std::optional<std::uint64_t> seed = readDigitsUpTo(step.line.argument, kLargestUserSeed);
  if (!seed) {
    step.warn(kSeedWarning, step.line.argument);
    return;
  }
  step.wb.noise = NoiseGenerator::seededByUser(*seed);
  step.rebuildPending = true;
}

// The keywords that set the panel and build, in the order the README lists them; the
// operations, Reset, the shape's keywords and the effects follow, each made from its own
// table's rows, and Seed last.
constexpr std::array kPanelKeywords = std::to_array<RecipeKeyword>({
    {"Frequency", setFrequency, RecipeArgument::Numbers},
    {"Style", setStyle, RecipeArgument::Style},
    {"Duration", setDuration, RecipeArgument::Numbers},
    {"Amplitude", setAmplitude, RecipeArgument::Numbers},
    {"DTMFduration", setDtmfDuration, RecipeArgument::Numbers},
    {"Sweep", setSweep, RecipeArgument::Switch},
    {"FadeIn", setFadeIn, RecipeArgument::Switch},
    {"FadeOut", setFadeOut, RecipeArgument::Switch},
    {"FreqStop", setFreqStop, RecipeArgument::Numbers},
    {"Smooth", setSmooth, RecipeArgument::Switch},
    {"BuildWaveform", selectWaveform},
    {"BuildChord", buildChordFromLine, RecipeArgument::Notes},
    {"Send", sendKeys, RecipeArgument::Keys},
});

template <std::size_t... I>
constexpr auto operationKeywords(std::index_sequence<I...>) {
  return std::array<RecipeKeyword, sizeof...(I)>{
      {{kOperationRows[I].word, applyOperationLine<kOperationRows[I].operation>}...}};
}

template <std::size_t... I>
constexpr auto shapeKeywords(std::index_sequence<I...>) {
  return std::array<RecipeKeyword, sizeof...(I)>{
      {{kShapeKeywords[I].word, setShape<kShapeKeywords[I].setting>, RecipeArgument::Numbers}...}};
}

template <std::size_t... I>
constexpr auto effectKeywords(std::index_sequence<I...>) {
  return std::array<RecipeKeyword, sizeof...(I)>{
      {{kEffectKeywords[I].word, applyEffectLine<kEffectKeywords[I].effect>,
        kEffectKeywords[I].count > 0 ? RecipeArgument::Numbers : RecipeArgument::None}...}};
}

template <std::size_t... N>
constexpr auto joined(const std::array<RecipeKeyword, N>&... parts) {
  std::array<RecipeKeyword, (N + ...)> all{};
  std::size_t i = 0;
  ((std::copy(parts.begin(), parts.end(), all.begin() + static_cast<std::ptrdiff_t>(i)), i += N), ...);
  return all;
}

constexpr auto kAllRecipeKeywords =
    joined(kPanelKeywords, operationKeywords(std::make_index_sequence<kOperationRows.size()>()),
           std::to_array<RecipeKeyword>({{"Reset", resetPanel}}),
           shapeKeywords(std::make_index_sequence<kShapeKeywords.size()>()),
           effectKeywords(std::make_index_sequence<kEffectKeywords.size()>()),
           std::to_array<RecipeKeyword>({{"Seed", seedNoise, RecipeArgument::Numbers}}));

}  // namespace

constexpr std::span<const RecipeKeyword> kRecipeKeywords(kAllRecipeKeywords);

// An entry left out of the list above would be an empty word, which every blank line
// matches, with no handler. (Only the word is checked here: a sanitizer build cannot
// compare function addresses at compile time.)
static_assert(std::none_of(kRecipeKeywords.begin(), kRecipeKeywords.end(),
                           [](const RecipeKeyword& k) { return k.word.empty(); }));

const RecipeKeyword* findRecipeKeyword(std::string_view keyword) {
  for (const RecipeKeyword& entry : kRecipeKeywords) {
    if (equalsLowercased(keyword, entry.word)) return &entry;
  }
  return nullptr;
}

bool runRecipe(Workbench& wb) {
  wb.report().recipeRunStarted();
  const std::vector<std::string> lines = recipeLines(wb.recipeText);
  if (lines.empty()) return true;
  resetToDefaults(wb);
  clearCompositeBuffer(wb);

  RecipeStep step(wb);
  bool whole = true;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    step.lineNumber = static_cast<int>(index) + 1;
    step.line = splitRecipeLine(lines[index]);
    const std::string& keyword = step.line.keyword;
    if (const RecipeKeyword* entry = findRecipeKeyword(keyword)) {
      entry->run(step);
    } else if (!keyword.empty() && keyword.front() != '<') {
      step.warn(kUnknownKeywordWarning, keyword);
    }
    wb.report().panelChanged();
    if (wb.recipeProgress && !wb.recipeProgress(index + 1, lines.size())) {
      whole = false;
      break;
    }
  }

  resetToDefaults(wb);
  wb.report().discardPendingEvents();
  return whole;
}

}  // namespace wobble
