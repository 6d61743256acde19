/*
 * Reads the panel's texts into a frequency, amplitude, duration and style, runs the tone synthesis
 * core with them, and writes back any Frequency or FreqStop text the core returns. Build Waveform
 * clears the Single buffer, synthesises into it, then updates its Play button and view.
 */
#include "workbench/build_waveform.h"

#include "core/number_text.h"
#include "workbench/buffer_clear.h"
#include "workbench/shape_settings.h"

namespace wobble {

float panelFrequencyHz(const PanelState& panel) { return readLeadingNumber(panel.frequencyText); }

int panelAmplitudePercent(const PanelState& panel) { return readLeadingInteger(panel.amplitudeLabel); }

float panelDurationSec(const PanelState& panel) { return readLeadingNumber(panel.durationLabel); }

WaveStyle panelStyle(const PanelState& panel) { return styleFromListIndex(panel.styleIndex); }

void synthesizeWithPanel(Workbench& wb, AudioBuffer& target, float frequencyHz, int amplitudePercent, float durationSec,
                         WaveStyle style) {
  ToneShape shape;
  shape.sweep = wb.panel.sweepOn;
  // With sweep off the stop frequency is 0 and the FreqStop text is not read at all.
  shape.stopFrequencyHz = shape.sweep ? readLeadingNumber(wb.panel.freqStopText) : 0.0f;
  shape.fadeIn = wb.panel.fadeInOn;
  shape.fadeOut = wb.panel.fadeOutOn;
  shape.smooth = wb.panel.smoothOn;
  readPanelShape(wb.panel, shape);
  const FieldRewrites rewrites =
      synthesizeWaveform(&target, frequencyHz, amplitudePercent, durationSec, style, shape, wb.noise);
  // Rewrites come back as optional texts: only those present replace the panel's, and one notice
  // covers both.
  if (rewrites.frequencyText) wb.panel.frequencyText = *rewrites.frequencyText;
  if (rewrites.freqStopText) wb.panel.freqStopText = *rewrites.freqStopText;
  if (rewrites.frequencyText || rewrites.freqStopText) wb.report().panelChanged();
}

void buildWaveformFromPanel(Workbench& wb) {
  clearSingleBuffer(wb);
  synthesizeWithPanel(wb, wb.singleBuffer, panelFrequencyHz(wb.panel), panelAmplitudePercent(wb.panel),
                      panelDurationSec(wb.panel), panelStyle(wb.panel));
  if (!wb.singleHasData) markHasData(wb, BufferId::Single);
  wb.report().drawBufferView(BufferId::Single);
}

}  // namespace wobble
