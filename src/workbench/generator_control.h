#pragma once

#include "workbench/workbench.h"

namespace wobble {

// Regenerates the Single buffer from the current panel with the last generator; with
// none, clears it and redraws its view. Captures nothing itself.
void rerunLastGenerator(Workbench& workbench);

// Puts the panel back to its start values (notes, texts, style, sliders, toggles,
// generator selector, DTMF settings, enabled flags), sets the last generator to none,
// clears the Single buffer and discards pending window events. Capture, the Loop
// toggles, the Composite buffer, the recipe and the output format stay as they are.
void resetToDefaults(Workbench& workbench);

}  // namespace wobble
