#include "workbench/workbench.h"

#include "workbench/buffer_clear.h"
#include "workbench/generator_control.h"

namespace wobble {

void startUpBuffers(Workbench& wb) {
  wb.singleBuffer = allocateSingleBuffer(kBufferSeconds, wb.format.channels, wb.format.bytesPerSample,
                                         wb.format.sampleRate);
  rerunLastGenerator(wb);
  wb.compositeBuffer = allocateCompositeBuffer(wb.singleBuffer);
  wb.scratchBuffer = allocateScratchBuffer(wb.singleBuffer);
  clearCompositeBuffer(wb);
}

void captureLine(Workbench& wb, const std::string& line) {
  if (!wb.captureOn) return;
  std::string inserted = wb.recipeText.empty() ? line : "\n" + line;
  wb.recipeText += inserted;
  wb.report().recipeTextAppended(inserted);
}

}  // namespace wobble
