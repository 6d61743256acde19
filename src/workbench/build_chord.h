#pragma once

#include <string>

#include "workbench/workbench.h"

namespace wobble {

// The Build Chord action: fills the Single buffer with the sum of one tone per note
// button that is on (A, C# and E when none is), each at the panel amplitude / sqrt(n),
// and returns the recipe line that describes the chord, e.g. "BuildChord A C# E ".
std::string buildChord(Workbench& workbench);

// The FreqStop text restored after a swept chord: `stopHz` with four decimals, stripped
// of "0" at both ends, then of "." at both ends ("880", "100.5", and "5" for 0.5).
std::string restoredFreqStopText(float stopHz);

}  // namespace wobble
