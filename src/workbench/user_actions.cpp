/*
 * Handles the user's input on the panel: each handler changes PanelState or other Workbench fields
 * and tells the observer. Where the recipe should record the action, it calls captureLine with the
 * matching line. Editing a text field or the DTMF spin only stores the value and may start a
 * blink. Leaving a field, releasing a slider, toggling an option, choosing a style or committing a
 * shape number reruns the last generator through rerunAfterInputChange. The blink marks a shown
 * Build Chord or DTMF Send whose inputs changed since it ran, and a generator click or rerun ends
 * it.
 */
#include "workbench/user_actions.h"

#include <algorithm>

#include "core/number_text.h"
#include "workbench/buffer_clear.h"
#include "workbench/build_chord.h"
#include "workbench/build_waveform.h"
#include "workbench/generator_control.h"
#include "workbench/operations.h"
#include "workbench/send_dtmf.h"

namespace wobble {
namespace {

// After a generator of its own button ran: the blink ends, and the controls that DTMF
// Send disabled come back.
void finishGeneratorClick(Workbench& wb, Generator generator) {
  endBlink(wb);
  // Checked before lastGenerator is overwritten, so the frequency control comes back only when the
  // previous generator was DTMF.
  if (wb.lastGenerator == Generator::Dtmf) {
    wb.panel.frequencyEnabled = true;
  }
  wb.lastGenerator = generator;
  wb.report().panelChanged();
}

// The common road of a changed generator input: the blink ends and the Single buffer is
// rebuilt from the panel.
void rerunAfterInputChange(Workbench& wb) {
  endBlink(wb);
  // The blink stops first; the rerun then rebuilds from whichever generator lastGenerator names.
  rerunLastGenerator(wb);
}

}  // namespace

void endBlink(Workbench& wb) {
  if (wb.blinkingButton == BlinkButton::None) return;
  wb.report().stopBlink(wb.blinkingButton);
  wb.blinkingButton = BlinkButton::None;
}

void blinkIfCurrent(Workbench& wb, BlinkButton button) {
  const bool on = button == BlinkButton::BuildChord ? wb.panel.buildChordOn : wb.panel.dtmfSendOn;
  // A blink starts only when that generator is shown and nothing blinks yet, so further edits
  // leave a running blink alone.
  if (!on || wb.blinkingButton != BlinkButton::None) return;
  wb.blinkingButton = button;
  wb.report().startBlink(button);
}

void showGenerator(Workbench& wb, bool waveform, bool chord, bool dtmf) {
  wb.panel.buildWaveformOn = waveform;
  wb.panel.buildChordOn = chord;
  wb.panel.dtmfSendOn = dtmf;
  wb.report().panelChanged();
}

void clickBuildWaveform(Workbench& wb) {
  showGenerator(wb, true, false, false);
  buildWaveformFromPanel(wb);
  // The line is captured after the build, and lastGenerator is switched only after both.
  captureLine(wb, "BuildWaveform");
  finishGeneratorClick(wb, Generator::Waveform);
}

void clickBuildChord(Workbench& wb) {
  showGenerator(wb, false, true, false);
  // buildChord returns the recipe line that describes the chord it built, and that line is what
  // gets captured.
  const std::string line = buildChord(wb);
  captureLine(wb, line);
  finishGeneratorClick(wb, Generator::Chord);
}

void clickDtmfSend(Workbench& wb) {
  endBlink(wb);
  // An empty field sends nothing, captures nothing and leaves the shown generator unchanged.
  if (!wb.panel.dtmfText.empty()) {
    showGenerator(wb, false, false, true);
    sendDtmf(wb);
    // Replaces whatever was typed into the spin with the text of the value it holds.
    wb.panel.dtmfSpinLabel = dtmfSpinText(wb.panel.dtmfSpinValue);
    captureLine(wb, "Send " + wb.panel.dtmfText);
  }
  // DTMF Send becomes the generator even for an empty field. Its tones take their length
  // from the spin and their pitch from the keys, so these two controls have no say.
  if (wb.lastGenerator != Generator::Dtmf) {
    wb.lastGenerator = Generator::Dtmf;
    wb.panel.frequencyEnabled = false;
  }
  wb.report().panelChanged();
}

void editFrequencyField(Workbench& wb, const std::string& text) { wb.panel.frequencyText = text; }

void editFreqStopField(Workbench& wb, const std::string& text) { wb.panel.freqStopText = text; }

void editDtmfField(Workbench& wb, const std::string& text) {
  wb.panel.dtmfText = text;
  blinkIfCurrent(wb, BlinkButton::DtmfSend);
}

void leaveFrequencyField(Workbench& wb) {
  rerunAfterInputChange(wb);
  captureLine(wb, "Frequency " + wb.panel.frequencyText);
}

void leaveFreqStopField(Workbench& wb) {
  rerunAfterInputChange(wb);
  captureLine(wb, "FreqStop " + wb.panel.freqStopText);
}

void releaseAmplitudeSlider(Workbench& wb) {
  rerunAfterInputChange(wb);
  captureLine(wb, "Amplitude " + wb.panel.amplitudeLabel);
}

void releaseDurationSlider(Workbench& wb) {
  rerunAfterInputChange(wb);
  captureLine(wb, "Duration " + wb.panel.durationLabel);
}

void editDtmfSpinText(Workbench& wb, const std::string& text) {
  // The typed text stays shown until a send or confirmDtmfSpin rewrites it. For example, "0.25"
  // reads as 0.25, times 10 gives 2.5, and rounding half to even gives 2.
  wb.panel.dtmfSpinLabel = text;
  // A typed value outside 0.1..1.0 keeps the spin within its range.
  wb.panel.setDtmfSpinValue(roundHalfEvenToInt(static_cast<double>(readLeadingNumber(text)) * 10.0));
  blinkIfCurrent(wb, BlinkButton::DtmfSend);
}

void stepDtmfSpin(Workbench& wb, int steps) {
  wb.panel.setDtmfSpinValue(wb.panel.dtmfSpinValue + steps);
  // The label is rebuilt from the held value, so it shows the value after any range limit.
  wb.panel.dtmfSpinLabel = dtmfSpinText(wb.panel.dtmfSpinValue);
  blinkIfCurrent(wb, BlinkButton::DtmfSend);
  wb.report().panelChanged();
}

void confirmDtmfSpin(Workbench& wb) {
  wb.panel.dtmfSpinLabel = dtmfSpinText(wb.panel.dtmfSpinValue);
  wb.report().panelChanged();
}

void selectStyle(Workbench& wb, int index) {
  wb.panel.styleIndex = index;
  // The Single buffer's sound stops before the rerun rebuilds that buffer.
  wb.report().stopSoundSlot(BufferId::Single);
  rerunAfterInputChange(wb);
  // An index outside the list is still stored and still reruns the generator, but no line is
  // captured.
  if (index >= 0 && index < kStyleListCount) {
    captureLine(wb, "Style " + std::string(kStyleListNames[static_cast<std::size_t>(index)]));
  }
}

void clickLoop(Workbench& wb, BufferId buffer) {
  bool& on = buffer == BufferId::Single ? wb.panel.singleLoopOn : wb.panel.compositeLoopOn;
  on = !on;
  wb.report().panelChanged();
  // A changed Loop setting takes effect at the next Play; the sound stops now.
  wb.report().stopSoundSlot(buffer);
}

void clickOperation(Workbench& wb, BufferOperation operation) {
  applyOperation(wb, operation);
  captureLine(wb, operationWord(operation));
}

void clickClear(Workbench& wb) { clearCompositeBuffer(wb); }

void clickEffect(Workbench& wb, const EffectSettings& settings) {
  // A line is captured only when applyEffect reports that it applied the effect.
  if (applyEffect(wb, settings)) captureLine(wb, effectLine(settings));
}

void clickCapture(Workbench& wb) {
  wb.captureOn = !wb.captureOn;
  wb.report().panelChanged();
}

void clickEraseRecipe(Workbench& wb) {
  // The encoding goes back to Utf8 along with the emptied text.
  wb.recipeText.clear();
  wb.recipeEncoding = TextEncoding::Utf8;
  wb.report().recipeTextReplaced();
}

void clickSweep(Workbench& wb) {
  wb.panel.sweepOn = !wb.panel.sweepOn;
  wb.report().panelChanged();
  // Unlike the fade and smooth toggles, the line is captured before the rerun.
  captureLine(wb, wb.panel.sweepOn ? "Sweep On" : "Sweep Off");
  rerunAfterInputChange(wb);
}

void clickFadeIn(Workbench& wb) {
  wb.panel.fadeInOn = !wb.panel.fadeInOn;
  wb.report().panelChanged();
  rerunAfterInputChange(wb);
  captureLine(wb, wb.panel.fadeInOn ? "FadeIn On" : "FadeIn Off");
}

void clickFadeOut(Workbench& wb) {
  wb.panel.fadeOutOn = !wb.panel.fadeOutOn;
  wb.report().panelChanged();
  rerunAfterInputChange(wb);
  captureLine(wb, wb.panel.fadeOutOn ? "FadeOut On" : "FadeOut Off");
}

void clickSmooth(Workbench& wb) {
  wb.panel.smoothOn = !wb.panel.smoothOn;
  wb.report().panelChanged();
  rerunAfterInputChange(wb);
  captureLine(wb, wb.panel.smoothOn ? "Smooth On" : "Smooth Off");
}

void clickNote(Workbench& wb, int note) {
  // Note numbers outside 0..kNoteCount-1 are ignored.
  if (note < 0 || note >= kNoteCount) return;
  auto& on = wb.panel.notesOn[static_cast<std::size_t>(note)];
  on = !on;
  wb.report().panelChanged();
  // The chord is not rebuilt: a blink says that its notes changed since it was built.
  blinkIfCurrent(wb, BlinkButton::BuildChord);
}

void setShapeNumber(Workbench& wb, ShapeSetting setting, int numberIndex, int value) {
  const ShapeKeyword& keyword = shapeKeyword(setting);
  // An index beyond the keyword's count does nothing, for example 1 for Attack. A value is
  // clamped, so 150 for Sustain becomes 100. No rerun or capture happens here; commitShapeSetting
  // does both.
  if (numberIndex < 0 || numberIndex >= keyword.count) return;
  const ShapeNumber& number = keyword.numbers[static_cast<std::size_t>(numberIndex)];
  wb.panel.*number.member = std::clamp(value, number.min, number.max);
  wb.report().panelChanged();
}

void commitShapeSetting(Workbench& wb, ShapeSetting setting) {
  rerunAfterInputChange(wb);
  // The captured line carries all of the keyword's numbers, not only the one changed.
  captureLine(wb, shapeLine(shapeKeyword(setting), wb.panel));
}

void clickFlatShape(Workbench& wb) {
  static const PanelState defaults;
  bool changed = false;
  for (const ShapeKeyword& keyword : kShapeKeywords) {
    // Only keywords that differ from the defaults are reset, and each one captures one line; so
    // with only Vibrato changed, a single Vibrato line is captured.
    if (shapeKeywordIsFlat(keyword, wb.panel)) continue;
    for (int i = 0; i < keyword.count; ++i) {
      const auto member = keyword.numbers[static_cast<std::size_t>(i)].member;
      wb.panel.*member = defaults.*member;
    }
    captureLine(wb, shapeLine(keyword, wb.panel));
    changed = true;
  }
  // When every keyword was already flat, nothing is reported or rerun.
  if (!changed) return;
  wb.report().panelChanged();
  rerunAfterInputChange(wb);
}

void clickReset(Workbench& wb) {
  endBlink(wb);
  // "Reset" is captured before lastGenerator is cleared and the defaults are restored.
  captureLine(wb, "Reset");
  wb.lastGenerator = Generator::None;
  resetToDefaults(wb);
}

}  // namespace wobble
