#include "workbench/output_format_change.h"

#include "workbench/buffer_clear.h"
#include "workbench/generator_control.h"

namespace wobble {

void changeOutputFormat(Workbench& wb, const OutputFormat& format) {
  wb.format = format;
  // The Composite and Scratch buffers copy the new Single header, so it comes first.
  wb.singleBuffer =
      allocateSingleBuffer(kBufferSeconds, wb.format.channels, wb.format.bytesPerSample, wb.format.sampleRate);
  wb.compositeBuffer = allocateCompositeBuffer(wb.singleBuffer);
  wb.scratchBuffer = allocateScratchBuffer(wb.singleBuffer);
  rerunLastGenerator(wb);
  wb.report().updateSpanLabels();
  clearCompositeBuffer(wb);
}

}  // namespace wobble
