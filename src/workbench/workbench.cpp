#include "workbench/workbench.h"

#include "workbench/buffer_clear.h"
#include "workbench/generator_control.h"

namespace wobble {

void startUpBuffers(Workbench& wb) {
  wb.singleBuffer =
      allocateSingleBuffer(kBufferSeconds, wb.format.channels, wb.format.bytesPerSample, wb.format.sampleRate);
  rerunLastGenerator(wb);
  wb.compositeBuffer = allocateCompositeBuffer(wb.singleBuffer);
  wb.scratchBuffer = allocateScratchBuffer(wb.singleBuffer);
  // The Composite copies the already cleared Single header, so the clear below silences
  // nothing, and its zero bytes are silence only in 16 bits. A start in 8 bits (the render
  // command) needs the 128s, or Add and Append onto the empty Composite lose 128.
  if (wb.format.bytesPerSample == 1) {
    silenceSamples(wb.compositeBuffer, wb.format.bytesPerSample, 0, wb.compositeBuffer.capacity());
  }
  clearCompositeBuffer(wb);
}

void captureLine(Workbench& wb, const std::string& line) {
  if (!wb.captureOn) return;
  std::string inserted = wb.recipeText.empty() ? line : "\n" + line;
  wb.recipeText += inserted;
  wb.report().recipeTextAppended(inserted);
}

}  // namespace wobble
