#pragma once

#include "workbench/workbench.h"

namespace wobble {

// A format command of the Options menu (id 0..8): sets the format field, reallocates all
// three buffers in the new format, reruns the last generator, rewrites the span labels and
// clears the Composite buffer, also when the format did not change. Ids outside 0..8 do
// nothing. The menu's check marks and the status text are the window's.
void changeOutputFormat(Workbench& workbench, int commandId);

}  // namespace wobble
