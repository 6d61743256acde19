#pragma once

#include "workbench/workbench.h"

namespace wobble {

// Empties the Single buffer: frees sound slot 0, silences its data, sets the data size to
// 0, gives its Play button the empty look, puts its scroll bar at 0 and clears its full
// bit. The view is not redrawn: every caller redraws after writing.
void clearSingleBuffer(Workbench& workbench);

// Empties the Composite buffer in the same way and draws its view empty.
void clearCompositeBuffer(Workbench& workbench);

// Gives a buffer's Play button its has-data look and sets its flag.
void markHasData(Workbench& workbench, BufferId id);

}  // namespace wobble
