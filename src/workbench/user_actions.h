#pragma once
// What each control of the main window does when the user works it, step by step. The
// window forwards its control events here and shows what changed; the same steps run
// without a window in tests.

#include <string>

#include "synth/combine_buffers.h"
#include "synth/wave_style.h"
#include "workbench/effect_settings.h"
#include "workbench/shape_settings.h"
#include "workbench/workbench.h"

namespace wobble {

// Shared small steps.
void endBlink(Workbench& workbench);
void blinkIfCurrent(Workbench& workbench, BlinkButton button);
void showGenerator(Workbench& workbench, bool waveform, bool chord, bool dtmf);

// The three generator buttons.
void clickBuildWaveform(Workbench& workbench);
void clickBuildChord(Workbench& workbench);
void clickDtmfSend(Workbench& workbench);

// Text fields. Edits only store the text (and may start a blink); leaving a field
// reruns the last generator and captures the field.
void editFrequencyField(Workbench& workbench, const std::string& text);
void editFreqStopField(Workbench& workbench, const std::string& text);
void editDtmfField(Workbench& workbench, const std::string& text);
void leaveFrequencyField(Workbench& workbench);
void leaveFreqStopField(Workbench& workbench);

// The sliders' release after a press or drag: rerun and capture.
void releaseAmplitudeSlider(Workbench& workbench);
void releaseDurationSlider(Workbench& workbench);

// The DTMF duration spin: a typed text sets the value (text * 10, halves to even, kept
// within 1..10); an arrow step sets the value and the text shows it.
void editDtmfSpinText(Workbench& workbench, const std::string& text);
void stepDtmfSpin(Workbench& workbench, int steps);
// Enter in the spin shows the value that a typed entry was rounded to.
void confirmDtmfSpin(Workbench& workbench);

// `index` is a place in kStyleListNames, or -1 when the list shows nothing.
void selectStyle(Workbench& workbench, int index);
void clickLoop(Workbench& workbench, BufferId buffer);
void clickOperation(Workbench& workbench, BufferOperation operation);
void clickClear(Workbench& workbench);
// An item of the Effects menu, once its dialog gave the numbers: the effect on the
// Composite buffer and, when it changed anything, its captured line. One that changed
// nothing writes no line either, so it is no undo step.
void clickEffect(Workbench& workbench, const EffectSettings& settings);
void clickCapture(Workbench& workbench);
void clickEraseRecipe(Workbench& workbench);
void clickSweep(Workbench& workbench);
void clickFadeIn(Workbench& workbench);
void clickFadeOut(Workbench& workbench);
void clickSmooth(Workbench& workbench);
void clickNote(Workbench& workbench, int note);
void clickReset(Workbench& workbench);

// The Shape window. Moving a slider or typing a value sets one number of a shape keyword
// (kept within its range); releasing the slider or leaving the field commits the keyword:
// the last generator reruns and its line is captured.
void setShapeNumber(Workbench& workbench, ShapeSetting setting, int numberIndex, int value);
void commitShapeSetting(Workbench& workbench, ShapeSetting setting);
// Flat: every shape setting back to its default, one captured line per keyword that
// changed, and one rerun.
void clickFlatShape(Workbench& workbench);

}  // namespace wobble
