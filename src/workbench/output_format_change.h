#pragma once

#include "workbench/workbench.h"

namespace wobble {

// Sets the output format, reallocates all three buffers in it, reruns the last generator,
// rewrites the span labels and clears the Composite buffer, also when the format did not
// change. The menu's check marks and the status text are the window's.
void changeOutputFormat(Workbench& workbench, const OutputFormat& format);

}  // namespace wobble
