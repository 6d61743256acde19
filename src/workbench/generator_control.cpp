#include "workbench/generator_control.h"

#include "workbench/buffer_clear.h"
#include "workbench/build_chord.h"
#include "workbench/build_waveform.h"
#include "workbench/send_dtmf.h"

namespace wobble {

void rerunLastGenerator(Workbench& wb) {
  switch (wb.lastGenerator) {
    case Generator::Waveform: buildWaveformFromPanel(wb); break;
    case Generator::Chord:
      buildChord(wb);  // the recipe line is not wanted here
      break;
    case Generator::Dtmf: sendDtmf(wb); break;
    case Generator::None:
      clearSingleBuffer(wb);
      wb.report().drawBufferView(BufferId::Single);
      break;
  }
}

void resetToDefaults(Workbench& wb) {
  PanelState& p = wb.panel;
  const PanelState defaults;
  p.notesOn.fill(false);
  p.frequencyText = defaults.frequencyText;
  p.styleIndex = defaults.styleIndex;
  p.setDurationSlider(defaults.durationSliderValue);
  p.setAmplitudeSlider(defaults.amplitudeSliderValue);
  p.freqStopText = defaults.freqStopText;
  p.sweepOn = false;
  p.fadeInOn = false;
  p.fadeOutOn = false;
  p.buildWaveformOn = p.buildChordOn = p.dtmfSendOn = false;
  p.dtmfSpinValue = defaults.dtmfSpinValue;
  p.dtmfSpinLabel = defaults.dtmfSpinLabel;
  wb.lastDtmfDuration = 0.1f;
  p.dtmfText = defaults.dtmfText;
  wb.report().panelChanged();
  wb.report().resetScrollPosition(BufferId::Single);
  p.frequencyEnabled = true;
  wb.report().panelChanged();
  wb.lastGenerator = Generator::None;
  rerunLastGenerator(wb);
  wb.report().discardPendingEvents();
}

}  // namespace wobble
