/*
 * Returns a buffer to its empty state and keeps the workbench in step: sound slot, samples, size,
 * Play button look, scroll position and full bits.
 */
#include "workbench/buffer_clear.h"

namespace wobble {

void clearSingleBuffer(Workbench& wb) {
  wb.report().freeSoundSlot(BufferId::Single);
  // Silenced before the size drops to 0, because the silenced range is the old data size.
  silenceSamples(wb.singleBuffer, wb.format.bytesPerSample, 0, wb.singleBuffer.dataSize());
  wb.singleBuffer.setDataSize(0);
  wb.report().setPlayButtonLook(BufferId::Single, false);
  wb.singleHasData = false;
  wb.report().resetScrollPosition(BufferId::Single);
  // Masking with the Composite bit keeps that bit and drops every other, the Single bit included.
  wb.fullFlags &= kCompositeFullBit;
}

void clearCompositeBuffer(Workbench& wb) {
  wb.report().freeSoundSlot(BufferId::Composite);
  silenceSamples(wb.compositeBuffer, wb.format.bytesPerSample, 0, wb.compositeBuffer.dataSize());
  wb.compositeBuffer.setDataSize(0);
  wb.fullFlags &= kSingleFullBit;
  wb.report().updateViewStart(BufferId::Composite);
  wb.report().setPlayButtonLook(BufferId::Composite, false);
  wb.compositeHasData = false;
  wb.report().resetScrollPosition(BufferId::Composite);
  wb.report().drawEmptyView(BufferId::Composite);
}

void markHasData(Workbench& wb, BufferId id) {
  wb.report().setPlayButtonLook(id, true);
  (id == BufferId::Single ? wb.singleHasData : wb.compositeHasData) = true;
}

}  // namespace wobble
