#pragma once

#include "workbench/workbench.h"

namespace wobble {

// The DTMF Send action: the text of the DTMF field (trailing spaces removed) as
// dual-tone signals in the Single buffer, one tone duration (the spin value / 10) per key
// and per gap character (space, "-", "."); other characters are skipped. An empty text
// changes nothing. With capture on, a changed tone duration is recorded first as
// "DTMFduration 0.30".
void sendDtmf(Workbench& workbench);

// The level of each of a key's two tones for panel amplitude `a` percent:
// a * (1.1 - 0.006 a), rounded; at most 50, so a summed pair stays near full scale.
int dtmfToneAmplitude(int panelAmplitudePercent);

}  // namespace wobble
