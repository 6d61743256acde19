#include "recipe/run_recipe.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/number_text.h"
#include "recipe/recipe_text.h"
#include "workbench/buffer_clear.h"
#include "workbench/build_chord.h"
#include "workbench/generator_control.h"
#include "workbench/operations.h"
#include "workbench/send_dtmf.h"

namespace wobble {
namespace {

// Style names as a recipe writes them, in the order of the style list.
constexpr std::array<std::string_view, kStyleCount> kRecipeStyles = {
    "sine", "saw", "buzzsaw", "square", "triangle", "chunosta", "organ", "noise", "guidednoise"};

struct OperationKeyword {
  std::string_view word;
  BufferOperation operation;
};
constexpr std::array<OperationKeyword, 6> kOperations = {{{"add", BufferOperation::Add},
                                                         {"append", BufferOperation::Append},
                                                         {"mult", BufferOperation::Mult},
                                                         {"mirror", BufferOperation::Mirror},
                                                         {"+3db", BufferOperation::Plus3dB},
                                                         {"-3db", BufferOperation::Minus3dB}}};

// A decimal argument in tenths: the leading number as a 32-bit float, times 10, halves
// to even (0.25 gives 2).
int tenths(const std::string& argument) {
  return roundHalfEvenToInt(readLeadingNumber(argument) * 10.0f);
}

// "on" or "off"; anything else is reported and changes nothing.
bool readSwitch(Workbench& wb, int lineNumber, const std::string& argument, const char* warning, bool& target) {
  if (argument == "on" || argument == "off") {
    target = argument == "on";
    return true;
  }
  wb.report().recipeWarning(lineNumber, warning, argument);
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

// The note captions as an argument (lowercased) spells them.
const std::array<std::string, kNoteCount> kLowerNoteCaptions = [] {
  std::array<std::string, kNoteCount> lower;
  for (std::size_t i = 0; i < lower.size(); ++i) lower[i] = toLowerAscii(kNoteCaptions[i]);
  return lower;
}();

void runChordLine(Workbench& wb, int lineNumber, const std::string& argument) {
  // Twice, so runs of up to four spaces become one.
  const std::string notes = squeezeSpaces(squeezeSpaces(argument));
  wb.panel.notesOn.fill(false);
  std::size_t start = 0;
  while (start <= notes.size()) {
    const std::size_t end = std::min(notes.find(' ', start), notes.size());
    const std::string_view field = std::string_view(notes).substr(start, end - start);
    if (field.empty()) break;  // the end of the list, or a run of five or more spaces
    bool matched = false;
    for (std::size_t i = 0; i < kLowerNoteCaptions.size() && !matched; ++i) {
      if (field == kLowerNoteCaptions[i]) {
        wb.panel.notesOn[i] = true;
        matched = true;
      }
    }
    if (!matched) {
      wb.report().recipeWarning(lineNumber, "Invalid chord note", notes);
      break;
    }
    start = end + 1;
  }
  wb.report().panelChanged();
  buildChord(wb);
  wb.lastGenerator = Generator::Chord;
}

}  // namespace

void runRecipe(Workbench& wb) {
  const std::vector<std::string> lines = recipeLines(wb.recipeText);
  if (lines.empty()) return;
  resetToDefaults(wb);
  clearCompositeBuffer(wb);
  // A generator setting changed since the Single buffer was last built: the next
  // operation rebuilds it first.
  bool rebuildPending = false;

  for (std::size_t index = 0; index < lines.size(); ++index) {
    const int lineNumber = static_cast<int>(index) + 1;
    const RecipeLine line = splitRecipeLine(lines[index]);
    const std::string& keyword = line.keyword;
    const std::string& argument = line.argument;
    PanelState& panel = wb.panel;

    if (keyword == "frequency") {
      panel.frequencyText = argument;
      rebuildPending = true;
    } else if (keyword == "style") {
      const auto found = std::find(kRecipeStyles.begin(), kRecipeStyles.end(), argument);
      if (found != kRecipeStyles.end()) {
        panel.styleIndex = static_cast<int>(found - kRecipeStyles.begin());
      } else {
        wb.report().recipeWarning(lineNumber, "Unrecognized recipe style", argument);
      }
      rebuildPending = true;
    } else if (keyword == "duration") {
      panel.setDurationSlider(tenths(argument));
      rebuildPending = true;
    } else if (keyword == "amplitude") {
      const std::int64_t percent = readLeadingInteger(argument);
      panel.setAmplitudeSlider(static_cast<int>(std::clamp<std::int64_t>(percent + 1, 1, kAmplitudeSliderMax)));
      rebuildPending = true;
    } else if (keyword == "dtmfduration") {
      panel.setDtmfSpinValue(tenths(argument));
      panel.dtmfSpinLabel = argument;
    } else if (keyword == "sweep") {
      bool on = panel.sweepOn;
      if (readSwitch(wb, lineNumber, argument, "Unrecognized sweep parameter", on)) {
        panel.sweepOn = on;
        panel.freqStopEnabled = on;
      }
      rebuildPending = true;
    } else if (keyword == "fadein") {
      readSwitch(wb, lineNumber, argument, "Unrecognized fadein parameter", panel.fadeInOn);
      rebuildPending = true;
    } else if (keyword == "fadeout") {
      readSwitch(wb, lineNumber, argument, "Unrecognized fadeout parameter", panel.fadeOutOn);
      rebuildPending = true;
    } else if (keyword == "freqstop") {
      panel.freqStopText = argument;
      rebuildPending = true;
    } else if (const auto op = std::find_if(kOperations.begin(), kOperations.end(),
                                            [&](const OperationKeyword& o) { return o.word == keyword; });
               op != kOperations.end()) {
      if (rebuildPending) {
        rebuildPending = false;
        rerunLastGenerator(wb);
      }
      applyOperation(wb, op->operation);
    } else if (keyword == "buildwaveform") {
      // Selected only: the next operation builds the tone.
      wb.lastGenerator = Generator::Waveform;
      rebuildPending = true;
    } else if (keyword == "buildchord") {
      rebuildPending = false;
      runChordLine(wb, lineNumber, argument);
    } else if (keyword == "send") {
      panel.dtmfText = argument;
      sendDtmf(wb);
      wb.lastGenerator = Generator::Dtmf;
      rebuildPending = false;
    } else if (keyword == "reset") {
      resetToDefaults(wb);
    } else if (!keyword.empty() && keyword.front() != '<') {
      wb.report().recipeWarning(lineNumber, "Unrecognized recipe process", keyword);
    }
    wb.report().panelChanged();
  }

  resetToDefaults(wb);
  wb.report().discardPendingEvents();
}

}  // namespace wobble
