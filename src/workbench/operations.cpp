#include "workbench/operations.h"

#include "workbench/buffer_clear.h"

namespace wobble {

void combineInto(Workbench& wb, const AudioBuffer& source, AudioBuffer& destination, BufferOperation operation) {
  const CombineResult result = combineBuffers(source, destination, operation, wb.format);
  if (result.skipped) return;
  const bool intoComposite = &destination == &wb.compositeBuffer;
  if (result.filled) wb.fullFlags |= intoComposite ? kCompositeFullBit : kSingleFullBit;
  const bool adds = operation == BufferOperation::Add || operation == BufferOperation::Append ||
                    operation == BufferOperation::MixAtEnd;
  if (adds && intoComposite) markHasData(wb, BufferId::Composite);
  if (wb.compositeHasData) wb.report().drawBufferView(BufferId::Composite);
}

void applyOperation(Workbench& wb, BufferOperation operation) {
  combineInto(wb, wb.singleBuffer, wb.compositeBuffer, operation);
}

const char* operationWord(BufferOperation operation) {
  switch (operation) {
    case BufferOperation::Add: return "Add";
    case BufferOperation::Append: return "Append";
    case BufferOperation::Mult: return "Mult";
    case BufferOperation::Mirror: return "Mirror";
    case BufferOperation::Plus3dB: return "+3dB";
    case BufferOperation::Minus3dB: return "-3dB";
    case BufferOperation::MixAtEnd: return "";
  }
  return "";
}

}  // namespace wobble
