#pragma once

#include "synth/synthesize_waveform.h"
#include "workbench/workbench.h"

namespace wobble {

// The Build Waveform action: clears the Single buffer, reads frequency, amplitude,
// duration and style from the panel, synthesises the tone into the Single buffer, gives
// its Play button the has-data look and redraws its view.
void buildWaveformFromPanel(Workbench& workbench);

// Runs the synthesis core on `target` with the panel's sweep, FreqStop and fade settings,
// and writes back the Frequency and FreqStop texts the core clamped.
void synthesizeWithPanel(Workbench& workbench, AudioBuffer& target, float frequencyHz, int amplitudePercent,
                         float durationSec, WaveStyle style);

// The panel's readings as the generators take them.
float panelFrequencyHz(const PanelState& panel);
int panelAmplitudePercent(const PanelState& panel);
float panelDurationSec(const PanelState& panel);
WaveStyle panelStyle(const PanelState& panel);

}  // namespace wobble
